#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Touching counts for triggers, so that a flat volume still catches a body passing through.
bool touches(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// A body resting on a top face only touches it; it sinks in only while falling.
bool sinksInto(const Aabb& a, const Aabb& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y &&
           a.min.z < b.max.z && b.min.z < a.max.z;
}

// When, as a fraction of the step's motion d, box b (where it ended) first touched t: 0 for a box
// that touched it from the start, above 1 for one that never did.
float sweptEntry(const Aabb& b, const glm::vec3& d, const Aabb& t) {
    const glm::vec3 half = (b.max - b.min) * 0.5f;
    const glm::vec3 lo = t.min - half, hi = t.max + half;
    const glm::vec3 end = (b.min + b.max) * 0.5f;
    const glm::vec3 start = end - d;
    float t0 = 0.f, t1 = 1.f;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.f) {
            if (start[a] < lo[a] || start[a] > hi[a]) return 2.f;
            continue;
        }
        float e0 = (lo[a] - start[a]) / d[a], e1 = (hi[a] - start[a]) / d[a];
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        if (t0 > t1) return 2.f;
    }
    return t0;
}

// Whether box `b`, moved by `d` to where it is now, touched `t` on its way: the segment its
// centre ran along against `t` grown by b's half size.
bool sweptTouches(const Aabb& b, const glm::vec3& d, const Aabb& t) {
    return sweptEntry(b, d, t) <= 1.f;
}

bool finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

bool idLess(Id a, Id b) {
    return a.slot != b.slot ? a.slot < b.slot : a.gen < b.gen;
}

// An object that is being deleted, or will be at the end of this frame, with its tree.
bool dying(const Object* o, const Object& gone) {
    if (!o || o == &gone) return true;
    for (const Node* n = &o->node(); n; n = n->parent())
        if (n->object().pendingDestroy()) return true;
    return false;
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------------

Physics::Physics() {
    for (int depth = 0; depth < 2; ++depth)
        forgetting_.push_back(std::make_unique<std::vector<Pair>>());
}

void Physics::add(BoxCollider& c) {
    if (c.physicsIndex_ < colliders_.size() && colliders_[c.physicsIndex_] == &c) return;
    c.physicsIndex_ = colliders_.size();
    colliders_.push_back(&c);
    if (c.enabled())
        join(c);
    else
        c.idleSince_ = steps_;
}

void Physics::remove(BoxCollider& c) {
    const std::size_t k = c.physicsIndex_;
    if (k >= colliders_.size() || colliders_[k] != &c) return;
    colliders_[k] = colliders_.back();
    colliders_[k]->physicsIndex_ = k;
    colliders_.pop_back();
    c.physicsIndex_ = std::numeric_limits<std::size_t>::max();
    leave(c);
    const Id id = c.id();
    pairs_.erase(
        std::remove_if(pairs_.begin(), pairs_.end(),
                       [id](const Pair& p) { return p.trigger.id() == id || p.other.id() == id; }),
        pairs_.end());
}

void Physics::enabledChanged(BoxCollider& c) {
    if (c.physicsIndex_ >= colliders_.size() || colliders_[c.physicsIndex_] != &c) return;
    if (c.enabled()) {
        // A step that passed it by would have found it inactive and forgotten where it was.
        if (c.idleSince_ != steps_) c.hasLastBounds_ = false;
        join(c);
    } else {
        leave(c);
        c.idleSince_ = steps_;
    }
}

void Physics::join(BoxCollider& c) {
    if (c.liveIndex_ < live_.size() && live_[c.liveIndex_] == &c) return;
    c.liveIndex_ = live_.size();
    live_.push_back(&c);
}

void Physics::leave(BoxCollider& c) {
    const std::size_t k = c.liveIndex_;
    c.liveIndex_ = std::numeric_limits<std::size_t>::max();
    if (k >= live_.size() || live_[k] != &c) return;
    live_[k] = live_.back();
    live_[k]->liveIndex_ = k;
    live_.pop_back();
}

void Physics::add(Rigidbody& b) {
    if (b.physicsIndex_ < bodies_.size() && bodies_[b.physicsIndex_] == &b) return;
    b.physicsIndex_ = bodies_.size();
    bodies_.push_back(&b);
    bodiesDirty_ = true;
    ++bodyEpoch_;
}

void Physics::remove(Rigidbody& b) {
    const std::size_t k = b.physicsIndex_;
    if (k >= bodies_.size() || bodies_[k] != &b) return;
    bodies_[k] = bodies_.back();
    bodies_[k]->physicsIndex_ = k;
    bodies_.pop_back();
    b.physicsIndex_ = std::numeric_limits<std::size_t>::max();
    bodiesDirty_ = true;
    ++bodyEpoch_;
}

void Physics::reserve(std::size_t colliders) {
    if (colliders_.capacity() >= colliders) return;
    const std::size_t n = std::max(colliders, colliders_.capacity() * 3 / 2);  // not one by one
    colliders_.reserve(n);
    live_.reserve(n);
    sweep_.reserve(n);
    proxies_.reserve(n);
    solids_.reserve(n);
}

void Physics::reserveBodies(std::size_t bodies) {
    if (bodies_.capacity() >= bodies) return;
    const std::size_t n = std::max(bodies, bodies_.capacity() * 3 / 2);
    bodies_.reserve(n);
    bodyOwners_.reserve(n);
    bodyFirst_.reserve(n);
    for (std::vector<Pair>* v : {&pairs_, &found_, &next_}) v->reserve(v->size() + n);
    deliveries_.reserve(deliveries_.size() + 2 * n);
    // An object destroyed leaves its pairs: as many as there are, at most.
    for (auto& gone : forgetting_) gone->reserve(pairs_.capacity());
    Rigidbody::reserveSpare(n);
}

std::size_t Physics::colliderCount() const {
    return colliders_.size();
}
std::size_t Physics::contactCount() const {
    return pairs_.size();
}

// ---- Step -----------------------------------------------------------------------------------

void Physics::step(float dt) {
    ++steps_;
    gatherColliders();
    moveBodies(dt);
    findPairs();
    keepBounds();
    updatePairs();
    // Calls come in the order the motion met the volumes (ties by id), whatever the ids are.
    std::sort(deliveries_.begin(), deliveries_.end(), [](const Delivery& a, const Delivery& b) {
        if (a.pair.entry != b.pair.entry) return a.pair.entry < b.pair.entry;
        return pairLess(a.pair, b.pair);
    });
    // Leaving first, so a body passing from one volume into the next leaves before it enters.
    for (const Delivery& d : deliveries_)
        if (d.call == Call::Exit) deliver(d);
    for (const Delivery& d : deliveries_)
        if (d.call != Call::Exit) deliver(d);
    deliveries_.clear();
}

void Physics::gatherColliders() {
    if (bodiesDirty_) {
        bodyOwners_.clear();
        for (std::size_t i = 0; i < bodies_.size(); ++i)
            bodyOwners_.emplace_back(&bodies_[i]->object(), static_cast<int>(i));
        std::sort(bodyOwners_.begin(), bodyOwners_.end());
        bodiesDirty_ = false;
    }
    proxies_.resize(live_.size());
    bodyFirst_.assign(bodies_.size(), -1);
    solids_.clear();
    solidReach_ = 0.f;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        Proxy& p = proxies_[i];
        p.collider = live_[i];
        resolve(p);
        if (!p.active) continue;
        if (p.body >= 0) {
            p.nextInBody = bodyFirst_[p.body];
            bodyFirst_[p.body] = static_cast<int>(i);
        } else if (!p.trigger) {
            solids_.push_back(i);
            solidReach_ = std::max(solidReach_, p.box.max.z - p.box.min.z);
        }
    }
    std::sort(solids_.begin(), solids_.end(), [this](std::size_t a, std::size_t b) {
        return proxies_[a].box.min.z < proxies_[b].box.min.z;
    });
}

void Physics::resolve(Proxy& p) const {
    BoxCollider& c = *p.collider;
    p.object = &c.object();
    p.trigger = c.isTrigger;
    p.body = -1;
    p.bodyObject = nullptr;
    p.nextInBody = -1;
    // Every object up the chain switched on is what the object keeps as active in the hierarchy.
    p.active = c.enabled() && p.object->activeInHierarchy();
    if (!p.active) return;
    p.body = bodyFor(c);
    if (p.body >= 0) p.bodyObject = &bodies_[p.body]->object();
    p.box = c.worldBounds();
    p.active = finite(p.box);
    p.moved = glm::vec3(0.f);
    if (p.active && p.body >= 0 && c.hasLastBounds_) {
        const glm::vec3 d = p.box.min - c.lastBounds_.min;
        if (glm::dot(d, d) <= kMaxSweep * kMaxSweep) p.moved = d;
    }
}

int Physics::bodyFor(BoxCollider& c) const {
    // The nearest enabled body up the chain, kept until a parent changes anywhere (the scene's
    // activity count) or a body comes, goes or is switched on or off.
    const std::uint64_t seen = c.object().scene().activityCount();
    if (c.bodySeen_ != seen || c.bodyEpoch_ != bodyEpoch_) {
        c.body_ = -1;
        for (const Node* n = &c.node(); n && c.body_ < 0; n = n->parent())
            c.body_ = bodyOf(n->object());
        c.bodySeen_ = seen;
        c.bodyEpoch_ = bodyEpoch_;
    }
    return c.body_;
}

void Physics::keepBounds() {
    for (Proxy& p : proxies_) {
        p.collider->hasLastBounds_ = p.active;
        if (p.active) p.collider->lastBounds_ = p.box;
    }
}

int Physics::bodyOf(const Object& o) const {
    auto it = std::lower_bound(bodyOwners_.begin(), bodyOwners_.end(), std::make_pair(&o, -1));
    for (; it != bodyOwners_.end() && it->first == &o; ++it)
        if (bodies_[it->second]->enabled()) return it->second;
    return -1;
}

// ---- Bodies ---------------------------------------------------------------------------------

void Physics::moveBodies(float dt) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody& r = *bodies_[i];
        if (!r.useGravity || r.isKinematic || !r.isActiveAndEnabled()) continue;
        r.velocity += gravity * dt;
        const glm::vec3 d = r.velocity * dt;
        Node& n = r.node();
        n.setPosition(n.position() + d);
        const int b = static_cast<int>(i);
        shiftBody(b, d);
        const float lift = restLift(b);
        if (lift > 0.f) {
            n.setPosition(n.position() + glm::vec3(0.f, lift, 0.f));
            shiftBody(b, {0.f, lift, 0.f});
            r.velocity = glm::vec3(0.f);
        }
    }
}

void Physics::shiftBody(int body, const glm::vec3& d) {
    for (int i = bodyFirst_[body]; i >= 0; i = proxies_[i].nextInBody) {
        proxies_[i].box.min += d;
        proxies_[i].box.max += d;
        proxies_[i].moved += d;
    }
}

// How far the body must rise to stand on the solids its colliders sank into; 0 if none.
float Physics::restLift(int body) const {
    float lift = 0.f;
    for (int i = bodyFirst_[body]; i >= 0; i = proxies_[i].nextInBody) {
        const Proxy& p = proxies_[i];
        if (p.trigger) continue;
        // Solids are sorted by bottom z; none further back than the longest solid can reach.
        auto it =
            std::lower_bound(solids_.begin(), solids_.end(), p.box.min.z - solidReach_,
                             [this](std::size_t s, float z) { return proxies_[s].box.min.z < z; });
        for (; it != solids_.end() && proxies_[*it].box.min.z <= p.box.max.z; ++it) {
            const Aabb& s = proxies_[*it].box;
            if (sinksInto(p.box, s)) lift = std::max(lift, s.max.y - p.box.min.y);
        }
    }
    return lift;
}

// ---- Trigger pairs --------------------------------------------------------------------------

void Physics::findPairs() {
    // Which pairs overlap along z does not depend on the order of equal bottoms, and the pairs
    // found are sorted after, so the few active colliders are simply sorted afresh.
    sweep_.clear();
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.active) continue;
        // A moving body spans the whole way it came this step.
        sweep_.push_back({std::min(p.box.min.z, p.box.min.z - p.moved.z),
                          std::max(p.box.max.z, p.box.max.z - p.moved.z), i});
    }
    std::sort(sweep_.begin(), sweep_.end(),
              [](const SweepEntry& a, const SweepEntry& b) { return a.minZ < b.minZ; });
    found_.clear();
    for (std::size_t i = 0; i < sweep_.size(); ++i) {
        const float maxZ = sweep_[i].maxZ;
        const Proxy& a = proxies_[sweep_[i].proxy];
        for (std::size_t j = i + 1; j < sweep_.size() && sweep_[j].minZ <= maxZ; ++j)
            consider(a, proxies_[sweep_[j].proxy]);
    }
    std::sort(found_.begin(), found_.end(), pairLess);
}

void Physics::consider(const Proxy& a, const Proxy& b) {
    if (!a.trigger && !b.trigger) return;
    if (a.body < 0 && b.body < 0) return;
    if (a.object == b.object || (a.body >= 0 && a.body == b.body)) return;
    const Proxy* t = a.trigger ? &a : &b;
    if (a.trigger && b.trigger) {
        // Two triggers make one pair; the volume is the one that is not a body.
        if (a.body >= 0 && b.body >= 0)
            t = idLess(a.collider->id(), b.collider->id()) ? &a : &b;
        else
            t = a.body < 0 ? &a : &b;
    }
    const Proxy* c = t == &a ? &b : &a;
    if (!touches(a.box, b.box) && !passedThrough(*t, *c)) return;
    Pair p;
    p.trigger = t->collider;
    p.other = c->collider;
    p.triggerObject = t->object;
    p.otherObject = c->object;
    p.bodyObject = c->bodyObject;
    const glm::vec3 d = c->moved - t->moved;
    p.entry = d == glm::vec3(0.f) ? 0.f : std::min(sweptEntry(c->box, d, t->box), 1.f);
    found_.push_back(p);
}

// A pair that is not touching now but that the step's motion carried through: it enters now and
// leaves on the next step. A pair that was already in contact leaves now, as it always did.
bool Physics::passedThrough(const Proxy& t, const Proxy& c) const {
    const glm::vec3 d = c.moved - t.moved;
    if (d == glm::vec3(0.f) || !sweptTouches(c.box, d, t.box)) return false;
    Pair key;
    key.trigger = t.collider;
    key.other = c.collider;
    return !std::binary_search(pairs_.begin(), pairs_.end(), key, pairLess);
}

bool Physics::pairLess(const Pair& a, const Pair& b) {
    if (!(a.trigger.id() == b.trigger.id())) return idLess(a.trigger.id(), b.trigger.id());
    return idLess(a.other.id(), b.other.id());
}

void Physics::updatePairs() {
    next_.clear();
    deliveries_.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && pairLess(pairs_[i], found_[j]))) {
            if (pairs_[i].entered) deliveries_.push_back({pairs_[i], Call::Exit});
            ++i;
        } else if (i == pairs_.size() || pairLess(found_[j], pairs_[i])) {
            next_.push_back(found_[j]);
            deliveries_.push_back({found_[j], Call::Enter});
            ++j;
        } else {
            next_.push_back(pairs_[i]);
            deliveries_.push_back({pairs_[i], pairs_[i].entered ? Call::Stay : Call::Enter});
            ++i;
            ++j;
        }
    }
    pairs_.swap(next_);
}

void Physics::deliver(const Delivery& d) {
    const Pair& p = d.pair;
    // A side destroyed by an earlier call this step has already been reported by forget().
    if (!p.trigger || !p.other || !p.triggerObject || !p.otherObject) return;
    notify(p.triggerObject, d.call, p.otherObject);
    notify(p.bodyObject, d.call, p.triggerObject);
    if (d.call == Call::Enter) markEntered(p);
}

void Physics::markEntered(const Pair& p) {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), p, pairLess);
    if (it != pairs_.end() && !pairLess(p, *it) && it->triggerObject && it->otherObject)
        it->entered = true;
}

void Physics::notify(const Handle<Object>& receiver, Call call, const Handle<Object>& other) {
    // Calls may add components or destroy either object: look both up again for each call.
    for (std::size_t i = 0;; ++i) {
        Object* r = receiver.get();
        Object* o = other.get();
        if (!r || !o || !r->activeInHierarchy() || i >= r->components().size()) return;
        Component& c = *r->components()[i];
        if (!c.enabled()) continue;
        switch (call) {
            case Call::Enter:
                c.onTriggerEnter(*o);
                break;
            case Call::Stay:
                c.onTriggerStay(*o);
                break;
            case Call::Exit:
                c.onTriggerExit(*o);
                break;
        }
    }
}

void Physics::forget(Object& o) {
    if (pairs_.empty()) return;
    // Exit calls may destroy more objects and come back here: each depth has its own list, and
    // every list keeps its room.
    if (forgetDepth_ == forgetting_.size())
        forgetting_.push_back(std::make_unique<std::vector<Pair>>());
    std::vector<Pair>& gone = *forgetting_[forgetDepth_++];
    gone.clear();
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [&](const Pair& p) {
                                    if (p.triggerObject.get() != &o && p.otherObject.get() != &o)
                                        return false;
                                    if (p.entered) gone.push_back(p);
                                    return true;
                                }),
                 pairs_.end());
    for (const Pair& p : gone) {
        if (!dying(p.triggerObject.get(), o)) notify(p.triggerObject, Call::Exit, p.otherObject);
        if (!dying(p.bodyObject.get(), o)) notify(p.bodyObject, Call::Exit, p.triggerObject);
    }
    gone.clear();
    --forgetDepth_;
}

// ---- Ray casts ------------------------------------------------------------------------------

bool Physics::raycast(const glm::vec3& origin, const glm::vec3& direction, std::uint32_t layerMask,
                      RayHit& hit) const {
    const float len = glm::length(direction);
    if (!(len > 0.f) || !std::isfinite(len)) return false;
    const glm::vec3 dir = direction / len;
    const BoxCollider* best = nullptr;
    float bestT = kInf;
    for (const BoxCollider* c : colliders_) {
        const int layer = c->object().layer();
        if (layer < 0 || layer > 31 || !(layerMask & layerBit(layer))) continue;
        if (!c->isActiveAndEnabled()) continue;
        float t;
        if (c->intersectRay(origin, dir, t) && t < bestT) {
            bestT = t;
            best = c;
        }
    }
    if (!best) return false;
    hit.object = &best->object();
    hit.point = origin + dir * bestT;
    hit.distance = bestT;
    return true;
}

}  // namespace engine
