#pragma once
// Box collision volumes, trigger enter/stay/leave, ray casts against layer masks, and simple
// bodies that fall under gravity and rest on solid boxes.
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class Object;

struct Aabb {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};
};

// A box in the object's local space (centre, size), carried by the node's world matrix. Trigger
// overlaps use the world-aligned bounds of the placed box; ray casts use the rotated box itself.
// Enabled and in an active object, it takes part in physics; a trigger reports bodies inside it.
class BoxCollider : public Component {
    ENGINE_COMPONENT(BoxCollider)
public:
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};
    bool isTrigger = false;

    void awake() override;
    void onDestroy() override;
    void enabledChanged() override;

    Aabb worldBounds() const;
    // Distance along a unit-length ray to the rotated box; 0 from inside; false on a miss.
    bool intersectRay(const glm::vec3& origin, const glm::vec3& unitDirection,
                      float& distance) const;

private:
    friend class Physics;
    std::size_t physicsIndex_ = std::numeric_limits<std::size_t>::max();
    std::size_t liveIndex_ = std::numeric_limits<std::size_t>::max();  // while enabled
    std::uint64_t idleSince_ = 0;  // the step count when it was last left out, disabled
    // Where the box was at the end of the last step, for sweeping a body's motion.
    Aabb lastBounds_;
    bool hasLastBounds_ = false;
    // The world bounds, kept for the node's world matrix, centre and size they were worked out
    // from: most boxes stand still, and physics and the game ask for them every step.
    mutable Aabb bounds_;
    mutable glm::vec3 boundsCenter_{0.f};
    mutable glm::vec3 boundsSize_{0.f};
    mutable std::uint64_t boundsMatrix_ = 0;
    // The body it belongs to, kept (see Physics::bodyFor).
    std::uint64_t bodySeen_ = 0;
    std::uint64_t bodyEpoch_ = 0;
    int body_ = -1;
};

// A body with a mass. Colliders on its object and below it make the body; bodies are what
// triggers report. With gravity and not kinematic it falls and comes to rest on solid boxes.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
public:
    float mass = 1.f;
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.f};

    void awake() override;
    void onDestroy() override;
    void enabledChanged() override;

    // Bodies come from a free list that keeps what destroyed ones leave: a body added in play
    // allocates nothing once reserveSpare has made room for as many as will be alive at once.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void reserveSpare(std::size_t alive);

private:
    friend class Physics;
    std::size_t physicsIndex_ = std::numeric_limits<std::size_t>::max();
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

    // A body's motion since the last step is swept, so a volume it passed through within the
    // step still reports enter (and leave, the step after): no trigger is skipped, however
    // far a body moves per step. A jump longer than this is a placement, not motion, and
    // sweeps nothing.
    static constexpr float kMaxSweep = 20.f;

    Physics();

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
    void enabledChanged(BoxCollider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);
    // A body switched on or off: the colliders below it look for theirs again.
    void bodiesChanged() { ++bodyEpoch_; }

    std::size_t colliderCount() const;
    // Room for n colliders, so that many joining (a pool's copies waking) allocates nothing.
    void reserve(std::size_t colliders);
    // Room for n bodies at once and their pairs (banknotes cut from a stack fall as bodies).
    void reserveBodies(std::size_t bodies);
    std::size_t contactCount() const;

private:
    // One per enabled collider, refreshed at the start of every step.
    struct Proxy {
        BoxCollider* collider = nullptr;
        Object* object = nullptr;
        Object* bodyObject = nullptr;  // owner of the nearest enabled Rigidbody
        int body = -1;                 // index into bodies_
        int nextInBody = -1;           // the body's other colliders
        Aabb box;
        glm::vec3 moved{0.f};  // of a body's collider: its motion since the last step
        bool active = false;
        bool trigger = false;
    };
    struct SweepEntry {
        float minZ;
        float maxZ;
        std::size_t proxy;
    };
    // A trigger T and a collider C overlapping; the receivers are T's object and C's body.
    struct Pair {
        Handle<BoxCollider> trigger;
        Handle<BoxCollider> other;
        Handle<Object> triggerObject;
        Handle<Object> otherObject;
        Handle<Object> bodyObject;  // null when C is not part of a body
        bool entered = false;       // both sides have had their enter call
        float entry = 0.f;          // when in its first step the motion met the volume (0 to 1)
    };
    enum class Call { Enter, Stay, Exit };
    struct Delivery {
        Pair pair;
        Call call;
    };

    void join(BoxCollider& c);
    void leave(BoxCollider& c);
    void gatherColliders();
    void resolve(Proxy& p) const;
    int bodyFor(BoxCollider& c) const;
    int bodyOf(const Object& o) const;
    void moveBodies(float dt);
    void shiftBody(int body, const glm::vec3& d);
    float restLift(int body) const;
    void findPairs();
    void consider(const Proxy& a, const Proxy& b);
    bool passedThrough(const Proxy& t, const Proxy& c) const;
    void keepBounds();
    void updatePairs();
    void deliver(const Delivery& d);
    void markEntered(const Pair& p);
    static void notify(const Handle<Object>& receiver, Call call, const Handle<Object>& other);
    static bool pairLess(const Pair& a, const Pair& b);

    std::vector<BoxCollider*> colliders_;
    // The enabled ones: a step looks at no other (a stack's banknotes are many disabled boxes).
    std::vector<BoxCollider*> live_;
    std::uint64_t steps_ = 0;
    std::vector<Rigidbody*> bodies_;
    std::vector<std::pair<const Object*, int>> bodyOwners_;  // sorted by object
    bool bodiesDirty_ = false;
    std::uint64_t bodyEpoch_ = 1;  // moves on whenever a body comes, goes or is switched on or off
    std::vector<Pair> pairs_;      // sorted by (trigger, other)

    // Scratch, kept between steps so that a step allocates nothing once warm.
    std::vector<Proxy> proxies_;
    std::vector<int> bodyFirst_;
    std::vector<std::size_t> solids_;  // by bottom z
    float solidReach_ = 0.f;           // longest solid along z
    std::vector<SweepEntry> sweep_;    // the step's active colliders by bottom z
    std::vector<Pair> found_;
    std::vector<Pair> next_;
    std::vector<Delivery> deliveries_;
    // One per nested forget(); the first two are made with the physics (a destroy from an exit
    // call), each with room for every pair.
    std::vector<std::unique_ptr<std::vector<Pair>>> forgetting_;
    std::size_t forgetDepth_ = 0;
};

}  // namespace engine
