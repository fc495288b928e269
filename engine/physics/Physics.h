#pragma once
// Box collision volumes, trigger enter/stay/leave, ray casts against layer masks, and simple
// bodies that fall under gravity and rest on solid boxes.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class Object;

// An axis-aligned box in the object's local space (centre, size), scaled and moved with the
// node; rotation is ignored except by ray casts, which use the rotated box.
class BoxCollider : public Component {
    ENGINE_COMPONENT(BoxCollider)
public:
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};
    bool isTrigger = false;

    void awake() override;
    void onDestroy() override;
};

// A body with a mass. Bodies trigger volumes; with gravity they fall.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
public:
    float mass = 1.f;
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.f};

    void awake() override;
    void onDestroy() override;
};

struct RayHit {
    Object* object = nullptr;
    glm::vec3 point{0.f};
    float distance = 0.f;
};

class Physics {
public:
    static constexpr std::uint32_t layerBit(int layer) { return 1u << layer; }
    glm::vec3 gravity{0.f, -9.81f, 0.f};

    // One fixed step: move bodies, then report trigger enter/stay/leave.
    void step(float dt);
    // Nearest hit of an unlimited ray against enabled colliders on the mask's layers.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, std::uint32_t layerMask,
                 RayHit& hit) const;
    // The scene calls this before deleting an object: pairs with it report leaving.
    void forget(Object& o);

    // Registration (the components call these).
    void add(BoxCollider& c);
    void remove(BoxCollider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);

    std::size_t colliderCount() const;
    std::size_t contactCount() const;

private:
    struct Pair {
        Handle<BoxCollider> trigger;
        Handle<BoxCollider> other;
        Handle<Object> triggerObject;
        Handle<Object> otherObject;
        bool seen = false;
    };
    std::vector<BoxCollider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Pair> pairs_;
    std::vector<int> scratch_;
};

}  // namespace engine
