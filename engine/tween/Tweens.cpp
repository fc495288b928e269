/*
 * Makes tweens and lets callers adjust, finish or kill them; the stepping happens in Impl::pass,
 * which advance() calls. spawn() takes a slot, resets its record and appends it to the order the
 * pass walks, then the maker fills in the end value. A TweenRef holds a slot and a generation and
 * looks the tween up again at each use, since ending a tween changes its generation. The parallel
 * arrays share slot numbers and may move as they grow, so records are reached by index. A tween
 * killed through here keeps its slot until a pass or clear() releases it.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/TweenPool.h"

namespace engine {
namespace {

constexpr std::size_t kInitialCapacity = 256;
// A recycled path keeps its room, so most paths fit the first one given to a slot.
constexpr std::size_t kMinPathPoints = 8;

glm::vec4 quatToVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// --- the pool ---

void Tweens::Impl::makeRoom(std::size_t n) {
    const std::size_t had = pool.size();
    // Room only grows: with 256 slots, asking for 200 does nothing, and asking for 257 makes 384.
    if (n <= had) return;
    // Half as much again at least, so that room asked for a few tweens at a time comes in a few
    // large steps.
    n = std::max(n, had + had / 2);
    pool.reserve(n);
    extra.reserve(n);
    routes.reserve(n);
    freeSlots.reserve(n);
    // A pass keeps the slots it began with and appends those its callbacks take: at most twice
    // the slots there are.
    order.reserve(2 * n);
    paths.reserve(n);
    // Ending a path tween pushes its path here, so room for one per slot spares that push an
    // allocation.
    freePaths.reserve(n);
    pool.resize(n);
    extra.resize(n);
    routes.resize(n);
    // The lowest new slot is handed out first.
    for (std::size_t s = n; s > had; --s) freeSlots.push_back(static_cast<std::uint32_t>(s - 1));
}

void Tweens::Impl::passCapacity() {
    // Only the count changes here, say from 256 to 512; acquire() still finds the slot itself. The
    // floor of 1 keeps a capacity of 0 from doubling to 0.
    capacity = std::max<std::size_t>(2 * capacity, 1);
    if (log == TweenLog::Verbose) logInfo("TWEEN POOL GROWN TO {}", capacity);
}

std::uint32_t Tweens::Impl::grow() {
    // All three arrays grow together, because one slot number indexes them all. The growth may
    // move them, so a Tween reference held from before is no longer valid.
    pool.emplace_back();
    extra.emplace_back();
    routes.emplace_back();
    // Sized from the pool's capacity, not its size, so the order is not reserved again until the
    // pool itself reallocates.
    if (order.capacity() < 2 * pool.size()) order.reserve(2 * pool.capacity());
    return static_cast<std::uint32_t>(pool.size() - 1);
}

glm::vec4 Tweens::Impl::turn(const glm::vec3& euler) {
    // Bit for bit: -0 and 0 give different quaternions.
    if (!hasTurn || std::memcmp(&euler, &lastTurnEuler, sizeof euler) != 0) {
        hasTurn = true;
        lastTurnEuler = euler;
        lastTurn = quatToVec(eulerToQuat(euler));
    }
    // Returned by value: beginRotation may negate a tween's end quaternion to turn the short way,
    // and that must not alter the kept one.
    return lastTurn;
}

std::uint32_t Tweens::Impl::acquirePath(const glm::vec3* points, int count) {
    std::uint32_t idx;
    if (!freePaths.empty()) {
        idx = freePaths.back();
        freePaths.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(paths.size());
        paths.emplace_back();
    }
    auto& pts = paths[idx];
    pts.clear();
    // One entry more than the caller's points: 3 waypoints make 4 entries. With a count of 0 the
    // path is just its start, so the object stays where it was.
    const std::size_t n = static_cast<std::size_t>(count) + 1;
    if (pts.capacity() < n) pts.reserve(std::max(n, kMinPathPoints));
    pts.emplace_back(0.f);  // the start, read when the tween starts playing
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i], 0.f);
    return idx;
}

// --- TweenRef ---

TweenRef& TweenRef::setEase(Ease e) {
    // A tween that has ended no longer matches the generation, so the setters do nothing and can
    // still be chained.
    if (auto* tw = owner_ ? owner_->at(slot_, gen_) : nullptr) tw->ease = e;
    return *this;
}

TweenRef& TweenRef::setDelay(float seconds) {
    // Run time is the elapsed time less the delay, so this also shifts a tween that is already
    // playing.
    if (auto* tw = owner_ ? owner_->at(slot_, gen_) : nullptr) tw->delay = std::max(seconds, 0.f);
    return *this;
}

TweenRef& TweenRef::setRealTime(bool ignoreTimeScale) {
    if (auto* tw = owner_ ? owner_->at(slot_, gen_) : nullptr)
        tw->set(Tweens::Tween::kRealTime, ignoreTimeScale);
    return *this;
}

Callback* TweenRef::doneCallback() const {
    // The pointer leads into the extra array: use it at once, as making another tween may move
    // that array.
    return owner_ && owner_->at(slot_, gen_) ? &owner_->impl_->extra[slot_].done : nullptr;
}

void TweenRef::kill(bool complete) {
    auto* tw = owner_ ? owner_->at(slot_, gen_) : nullptr;
    if (!tw) return;
    Tweens::Impl& m = *owner_->impl_;
    const bool hasTarget = tw->has(Tweens::Tween::kHasTarget);
    Object* obj = hasTarget ? tw->target.get() : nullptr;
    // Completing writes the end value and runs the callback. If the target is gone there is
    // nothing to write to, and the tween is dropped without its callback.
    if (complete && (obj || !hasTarget)) {
        m.complete(*tw, obj);
    } else {
        m.kill(*tw);
    }
}

bool TweenRef::active() const {
    return owner_ && owner_->at(slot_, gen_);
}

// --- Tweens ---

Tweens::Tweens() : impl_(std::make_unique<Impl>()) {
    impl_->capacity = kInitialCapacity;
    impl_->makeRoom(kInitialCapacity);
}
Tweens::~Tweens() = default;

void Tweens::setup(bool recycle, bool safeMode, TweenLog log, int tweenCapacity,
                   int sequenceCapacity) {
    Impl& m = *impl_;
    m.recycle = recycle;
    m.safeMode = safeMode;
    m.log = log;
    m.sequenceCapacity = std::max(m.sequenceCapacity, sequenceCapacity);
    // A smaller request leaves the capacity as it is.
    if (tweenCapacity > 0 && static_cast<std::size_t>(tweenCapacity) > m.capacity) {
        m.capacity = static_cast<std::size_t>(tweenCapacity);
        m.makeRoom(m.capacity);
    }
}

int Tweens::capacity() const {
    return static_cast<int>(impl_->capacity);
}

void Tweens::reserve(std::size_t running) {
    // Makes slots without raising the capacity, so running more tweens than that still doubles the
    // count.
    impl_->makeRoom(running);
}

void Tweens::reservePaths(std::size_t running) {
    Impl& m = *impl_;
    if (m.paths.size() >= running) return;
    m.paths.reserve(running);
    m.freePaths.reserve(running);
    while (m.paths.size() < running) {
        // Room for 8 entries, the start included, so up to 7 waypoints fit without another
        // allocation.
        m.paths.emplace_back().reserve(kMinPathPoints);
        m.freePaths.push_back(static_cast<std::uint32_t>(m.paths.size() - 1));
    }
}

std::size_t Tweens::room() const {
    return impl_->pool.size();
}

std::size_t Tweens::slotsInUse() const {
    return impl_->used;
}

TweenRef Tweens::move(Object& target, const glm::vec3& to, float duration) {
    return spawnVector(TweenProperty::Position, target, to, duration);
}
TweenRef Tweens::moveLocal(Object& target, const glm::vec3& to, float duration) {
    return spawnVector(TweenProperty::LocalPosition, target, to, duration);
}
TweenRef Tweens::rotate(Object& target, const glm::vec3& eulerTo, float duration) {
    TweenRef r = spawn(TweenProperty::Rotation, &target, duration);
    // Indexed only after spawn(), which may have moved the pool. The start rotation is read later,
    // in begin().
    impl_->pool[r.slot_].v.to = impl_->turn(eulerTo);
    return r;
}
TweenRef Tweens::rotateLocal(Object& target, const glm::vec3& eulerTo, float duration) {
    TweenRef r = spawn(TweenProperty::LocalRotation, &target, duration);
    impl_->pool[r.slot_].v.to = impl_->turn(eulerTo);
    return r;
}
TweenRef Tweens::scaleLocal(Object& target, const glm::vec3& to, float duration) {
    return spawnVector(TweenProperty::LocalScale, target, to, duration);
}
TweenRef Tweens::euler(Object& target, const glm::vec3& to, float duration) {
    return spawnVector(TweenProperty::Euler, target, to, duration);
}
TweenRef Tweens::eulerLocal(Object& target, const glm::vec3& to, float duration) {
    return spawnVector(TweenProperty::LocalEuler, target, to, duration);
}

TweenRef Tweens::value(Object& target, float* value, float to, float duration) {
    TweenRef r = spawn(TweenProperty::Float, &target, duration);
    Tween& tw = impl_->pool[r.slot_];
    // The tween keeps this pointer and writes through it while the target exists, so the float
    // must last as long as the target or the tween.
    tw.f.value = value;
    tw.f.to = to;
    return r;
}

TweenRef Tweens::path(Object& target, const glm::vec3* points, int count, float duration,
                      bool local) {
    TweenRef r = spawn(TweenProperty::Path, &target, duration);
    const std::uint32_t idx = impl_->acquirePath(points, std::max(count, 0));
    impl_->routes[r.slot_].path = idx;
    // Set after spawn(), which clears the flags left by the slot's previous tween.
    impl_->pool[r.slot_].set(Tween::kLocal, local);
    return r;
}

TweenRef Tweens::delayedCall(float delay, Callback cb, bool ignoreTimeScale, Object* owner) {
    // A tween of no length that only waits: the step that sees the delay pass begins and completes
    // it at once. If an owner is given and is gone by then, the callback is dropped.
    TweenRef r = spawn(TweenProperty::None, owner, 0.f);
    Tween& tw = impl_->pool[r.slot_];
    tw.delay = std::max(delay, 0.f);
    tw.set(Tween::kRealTime, ignoreTimeScale);
    impl_->extra[r.slot_].done = std::move(cb);
    return r;
}

int Tweens::killAll(const Object& target) {
    Impl& m = *impl_;
    int n = 0;
    // Killing only marks records and leaves the order alone, so this loop is sound even when a
    // callback runs it during a pass.
    for (const std::uint32_t slot : m.order) {
        Tween& tw = m.pool[slot];
        if (tw.live() && tw.has(Tween::kHasTarget) && tw.target.id() == target.id()) {
            m.kill(tw);
            ++n;
        }
    }
    return n;
}

void Tweens::clear() {
    Impl& m = *impl_;
    for (const std::uint32_t slot : m.order)
        if (m.pool[slot].live()) m.kill(m.pool[slot]);
    if (m.advancing) return;  // the running pass sweeps them
    // Every slot in the order is dead by now. Doing this during a pass would release slots that
    // the pass goes on to release itself.
    for (const std::uint32_t slot : m.order) m.release(slot);
    m.order.clear();
}

void Tweens::advance(const Time& t) {
    impl_->pass(t);
}

std::size_t Tweens::activeCount() const {
    return impl_->live;
}

// --- private ---

Tweens::Tween* Tweens::at(std::uint32_t slot, std::uint32_t gen) {
    return impl_->at(slot, gen);
}

TweenRef Tweens::spawn(TweenProperty p, Object* target, float duration) {
    Impl& m = *impl_;
    const std::uint32_t slot = m.acquire();
    Tween& tw = m.pool[slot];
    tw.target = target;
    tw.property = p;
    tw.ease = Ease::Unset;
    // Waiting even with no delay: the start values are read in the pass, after the caller has
    // chained its settings.
    tw.state = Tween::State::Waiting;
    tw.flags = Tween::kFresh;
    tw.set(Tween::kHasTarget, target != nullptr);
    tw.delay = 0.f;
    tw.duration = std::max(duration, 0.f);
    // Shares its storage with the elapsed time, and holds the frame only while kFresh is set; the
    // first step replaces it with seconds.
    tw.born = creationFrame();
    m.order.push_back(slot);
    ++m.live;
    return TweenRef(this, slot, tw.gen);
}

TweenRef Tweens::spawnVector(TweenProperty p, Object& target, const glm::vec3& to, float duration) {
    TweenRef r = spawn(p, &target, duration);
    impl_->pool[r.slot_].v.to = glm::vec4(to, 0.f);
    return r;
}

// A tween created before this frame's tween phase is first advanced by 0 in it; one created
// later (or by a callback of that phase) by the whole next frame.
std::uint64_t Tweens::creationFrame() const {
    // Made in frame 7 before the pass, a tween gets 7 and that pass adds no time. Made in a
    // callback of that pass, it also gets 7 but is first stepped in frame 8, by the full frame
    // time.
    if (SceneContext::exists() && &tweens() == this) return time().frameCount;
    // Outside the current world there is no clock to ask, so the frame of the last pass stands in,
    // and a later frame's pass advances the tween in full.
    return impl_->lastFrame;
}

}  // namespace engine
