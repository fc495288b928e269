#pragma once
// The parsed, in-memory form of a scene or object template: objects in pre-order (parents
// before children) with prototype components holding the authored values. Spawning creates
// the objects and copies each prototype field by field; nothing is read from JSON again.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace engine {

class Scene;

struct ProtoComponent {
    const TypeInfo* type = nullptr;
    std::unique_ptr<Component> proto;
    bool enabled = true;
};

struct ProtoObject {
    std::string name;
    int parent = -1;  // index in Template::objects; -1 for a root
    bool active = true;
    int layer = 0;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
    std::vector<ProtoComponent> components;
};

class Template {
public:
    std::string path;  // relative to the content root
    bool isScene = false;
    bool failed = false;  // a template with load errors is never spawned
    std::vector<ProtoObject> objects;

    // Called once parsing is done.
    void finish();
    // Copies every object into the scene (roots under parent); returns the first root's copy.
    // With a world pose, the first root is placed there before any copy wakes.
    Object* instantiate(Scene& scene, Node* parent, const glm::vec3* position = nullptr,
                        const glm::quat* rotation = nullptr) const;
    std::string objectPath(int index) const;  // "root/child"
    int findObject(std::string_view path, int under = -1) const;

private:
    std::vector<int> componentBase_;
    std::vector<std::size_t> childCount_;  // of each object
    std::size_t componentCount_ = 0;
};

}  // namespace engine
