#pragma once
// A scene object: a name, an active flag, a collision layer, a node and its components.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

class Scene;
class Object;

// What the copies a pool holds may take of the scene's lists: a place among the roots for each
// copy (one in use under a parent may be made a root), a place in each phase for each component
// of the copies waiting, and the components of its largest copy waking at once.
struct PoolRoom {
    std::size_t roots = 0;
    std::size_t starts = 0;
    std::size_t updates = 0;
    std::size_t lates = 0;
    std::size_t fixeds = 0;
    std::size_t waking = 0;
};

// Takes back the copies it handed out when the scene would delete them, to hand them out again.
class ObjectPool {
public:
    virtual ~ObjectPool() = default;
    virtual PoolRoom room() const = 0;
    // `root` is being deleted: its onDestroy calls have run. True when the pool keeps it (its
    // objects are then parked); false when it has changed shape and must go.
    virtual bool takeBack(Object& root) = 0;
    // A parked object at the moment the scene would have deleted it: its components end and
    // it gives up its identity, in the order a deletion does that.
    virtual void release(Object& o) = 0;
};

class Object : public Tracked {
public:
    Object(Scene& scene, std::string name);
    ~Object() override;

    Scene& scene() const { return *scene_; }
    Node& node() { return node_; }
    const Node& node() const { return node_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return active_; }
    // Kept until an object anywhere in the scene is switched on or off or changes parent.
    bool activeInHierarchy() const;
    void setActive(bool a);

    bool pendingDestroy() const { return pendingDestroy_; }
    bool dontDestroyOnLoad() const { return keep_; }
    void setDontDestroyOnLoad(bool k) { keep_ = k; }

    template <class T, class... A>
    T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        addComponent(std::move(c), traitsOf<T>());
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c, ComponentTraits traits);
    void reserveComponents(std::size_t n) { components_.reserve(n); }

    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getInChildren(bool includeInactive = false) const;
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* getByTypeName(std::string_view type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // One bit (1 << tag) for each draw tag among the components, so a walk for drawables skips
    // the objects that have none without touching their components.
    std::uint32_t drawTags() const { return drawTags_; }

    Object* parent() const { return node_.parent() ? &node_.parent()->object() : nullptr; }

    // Pools: the pool that takes this object's copy back instead of the scene deleting it, and
    // whether it now waits there, outside the scene's tree.
    ObjectPool* pool() const { return pool_; }
    bool parked() const { return parked_; }

private:
    friend class Scene;
    friend class TemplatePool;
    ObjectPool* pool_ = nullptr;
    std::size_t poolCopy_ = 0;    // the copy's number in its pool
    std::size_t poolObject_ = 0;  // which object of the copy (0: its root)
    bool parked_ = false;
    Scene* scene_;
    std::string name_;
    int layer_ = 0;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool keep_ = false;
    std::size_t index_ = 0;
    std::size_t rootIndex_ = 0;  // where it stands in the scene's roots, while it is one
    std::uint32_t drawTags_ = 0;
    mutable std::uint64_t activeSeen_ = 0;  // the scene's activity count when it was kept
    mutable bool activeKept_ = false;
    Node node_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Node& Component::node() const {
    return object_->node();
}
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy();
}
template <class T>
T* Component::get() const {
    return object_->get<T>();
}

template <class T>
T* Object::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = get<T>()) return t;
    for (Node* c : node_.children())
        if (auto* t = c->object().getInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void Object::getAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Node* c : node_.children()) c->object().getAllInChildren<T>(out, includeInactive);
}

}  // namespace engine
