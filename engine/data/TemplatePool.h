#pragma once
// Copies of one template that are made once and handed out again. A copy the scene would delete
// comes back here instead: at the moment it would be deleted its components end and it gives up
// its identity (every handle to it goes null, its pending tweens and routines with it), and it
// waits outside the scene's tree; handed out again, it takes a new identity, gets new components
// with the template's authored values and wakes, all as a fresh copy would, in the same order.
// Taking a copy while one waits allocates nothing.
//
// A copy that changed shape while out (a child added, moved or deleted) is deleted as usual; a
// component added to it goes when it comes back.
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/data/Context.h"
#include "engine/scene/Object.h"

namespace engine {

class Scene;
class Template;

class TemplatePool : public ObjectPool {
public:
    // The scene's pool of the template, made on first use.
    static TemplatePool& of(Scene& scene, const std::shared_ptr<const Template>& t);

    explicit TemplatePool(std::shared_ptr<const Template> t);

    // A copy of the template's root (under parent when given; at the world pose when given),
    // awake before this returns, exactly as Template::instantiate makes one.
    Object& take(Scene& scene, Node* parent, const glm::vec3* position = nullptr,
                 const glm::quat* rotation = nullptr);
    // Makes copies until `spare` wait here.
    void reserve(Scene& scene, std::size_t spare);
    std::size_t spare() const { return free_.size(); }
    // Every copy made so far, in use or waiting.
    std::size_t size() const { return copiesKept_; }

    ~TemplatePool() override;
    PoolRoom room() const override;
    bool takeBack(Object& root) override;
    void release(Object& o) override;

private:
    struct Copy {
        std::vector<Object*> objects;      // by template object index; empty: a copy that went
        std::vector<Handle<Object>> live;  // the same while it is out (they may go one by one)
        std::vector<void*> components;     // while parked: the memory of each ended component
        bool kept = false;                 // counted in copiesKept_
    };
    Object& make(Scene& scene, Node* parent, const glm::vec3* position, const glm::quat* rotation);
    bool intact(const Object& root, const Copy& c) const;
    void drop(Copy& c);

    std::shared_ptr<const Template> t_;
    bool poolable_ = false;              // one root: copies can be checked and reused
    std::vector<int> childIndex_;        // place of each template object among its siblings
    std::vector<std::size_t> children_;  // children of each template object
    std::vector<int> componentBase_;     // first component of each object, counting all of them
    PoolRoom perCopy_;                   // what one copy takes of the scene's lists
    std::vector<Copy> copies_;           // by copy number
    std::vector<std::size_t> free_;      // copy numbers of the copies waiting
    std::size_t copiesKept_ = 0;
    std::size_t holes_ = 0;  // places in copies_ of copies that went
    CopyContext ctx_;
};

}  // namespace engine
