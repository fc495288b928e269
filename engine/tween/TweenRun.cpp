// Running one tween in a pass: its clock, its start values, its eased value and its end.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenPool.h"

namespace engine {
namespace {

// Frame times are floats summed in double: thirty frames of 1/60 s must count as 0.5 s.
constexpr double kTimeEpsilon = 1e-6;
// Closer than this, two rotations are blended linearly (the slerp divisor would vanish).
constexpr float kSlerpLinearDot = 0.9995f;

// The smallest run time that passes the end test `run + kTimeEpsilon >= duration`. Adding a
// constant rounds monotonically, so `run >= endRunOf(duration)` is that test, exactly.
double endRunOf(float duration) {
    const double d = duration;
    if (!std::isfinite(d)) return d;  // infinite: never; NaN: never passes either
    double x = d - kTimeEpsilon;
    while (x + kTimeEpsilon >= d) x = std::nextafter(x, -HUGE_VAL);
    for (double up = std::nextafter(x, HUGE_VAL); up + kTimeEpsilon < d;
         up = std::nextafter(x, HUGE_VAL))
        x = up;
    return std::nextafter(x, HUGE_VAL);
}

glm::vec4 toVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat toQuat(const glm::vec4& v) {
    return {v.w, v.x, v.y, v.z};
}
glm::vec3 xyz(const glm::vec4& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

void Tweens::Impl::pass(const Time& t) {
    lastFrame = t.frameCount;
    advancing = true;
    // Every playing float tween found its object in the last pass: while nothing has been
    // removed since that pass began, those objects are all still there.
    const FrameClock clock{t.deltaTime, t.unscaledDeltaTime, t.frameCount, removalsAtLastPass};
    removalsAtLastPass = Registry::removals();
    // Objects are removed only by callbacks, which run in step(): the removal count is read
    // again after each, and so is where the pool and the order are (new tweens may move them).
    bool targetsKnown = Registry::removals() == clock.removals;
    Tween* tweens = pool.data();
    std::uint32_t* slots = order.data();
    const std::size_t n = order.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t slot = slots[i];
        if (!stepFloat(tweens[slot], clock, targetsKnown)) [[unlikely]] {
            const bool stays = step(slot, clock);
            targetsKnown = Registry::removals() == clock.removals;
            tweens = pool.data();
            slots = order.data();
            if (!stays) continue;
        }
        slots[kept++] = slot;  // the same place until the first tween leaves
    }
    // Tweens started by this pass's callbacks wait for the next pass, behind the older ones.
    for (std::size_t i = n; i < order.size(); ++i) order[kept++] = order[i];
    order.resize(kept);
    advancing = false;
}

// The common case in a few instructions: a playing float tween whose object is there and which
// does not end this frame. Anything else is left untouched for step().
bool Tweens::Impl::stepFloat(Tween& tw, const FrameClock& clock, bool targetsKnown) {
    if (tw.state != Tween::State::FloatPlaying) return false;
    if (!targetsKnown && !tw.target.get()) return false;
    const double elapsed = tw.elapsed + (tw.has(Tween::kRealTime) ? clock.unscaled : clock.scaled);
    const double run = elapsed - tw.delay;
    if (run >= tw.f.endRun) return false;
    tw.elapsed = elapsed;
    const float e = ease(tw.ease, clamp01(static_cast<float>(run * tw.f.invDuration)));
    *tw.f.value = tw.f.from + (tw.f.to - tw.f.from) * e;  // eases may overshoot: unclamped
    return true;
}

// Returns whether the tween stays in the order.
bool Tweens::Impl::step(std::uint32_t slot, const FrameClock& clock) {
    Tween& tw = pool[slot];
    if (tw.state == Tween::State::Dead) [[unlikely]] {
        release(slot);
        return false;
    }
    Object* obj = nullptr;
    if (tw.has(Tween::kHasTarget)) {
        obj = tw.target.get();
        if (!obj) [[unlikely]] {  // its object is gone: dropped without a word
            kill(tw);
            release(slot);
            return false;
        }
    }
    if (tw.has(Tween::kFresh)) [[unlikely]] {
        tw.set(Tween::kFresh, false);
        const bool bornThisFrame = tw.born == clock.frame;
        tw.elapsed = 0.0;
        if (!bornThisFrame) tw.elapsed += tw.has(Tween::kRealTime) ? clock.unscaled : clock.scaled;
    } else {
        tw.elapsed += tw.has(Tween::kRealTime) ? clock.unscaled : clock.scaled;
    }
    if (tw.playing()) [[likely]] {
        const double run = tw.elapsed - tw.delay;
        if (run + kTimeEpsilon < tw.duration) [[likely]] {
            if (obj) advanceTo(tw, *obj, run);
            return true;
        }
    } else if (tw.elapsed + kTimeEpsilon < tw.delay) {
        return true;
    } else {
        begin(tw, obj);
        const double run = tw.elapsed - tw.delay;
        if (run + kTimeEpsilon < tw.duration) {
            if (obj) advanceTo(tw, *obj, run);
            return true;
        }
    }
    complete(tw, obj);  // may grow the pool: tw is not used after it
    release(slot);
    return false;
}

// The value `run` seconds into the tween, written to its target. Eases may overshoot: the
// value is not clamped. Floats are the cheapest kind and stay in the pass's loop.
void Tweens::Impl::advanceTo(Tween& tw, Object& obj, double run) {
    if (tw.property == TweenProperty::Float) {
        const float e = ease(tw.ease, clamp01(static_cast<float>(run * tw.f.invDuration)));
        *tw.f.value = tw.f.from + (tw.f.to - tw.f.from) * e;
    } else {
        advanceVector(tw, obj, run);
    }
}

void Tweens::Impl::advanceVector(Tween& tw, Object& obj, double run) {
    const float e = ease(tw.ease, clamp01(static_cast<float>(run / tw.duration)));
    switch (tw.property) {
        case TweenProperty::Rotation:
        case TweenProperty::LocalRotation:
            write(tw, obj, slerp(tw, e));
            break;
        case TweenProperty::Path:
            write(tw, obj, pathPoint(paths[routes[slotOf(tw)].path], e));
            break;
        default:
            write(tw, obj, tw.v.from + (tw.v.to - tw.v.from) * e);
            break;
    }
}

// The end value, then the callback. The callback is moved out first: it may start tweens
// that grow the pool under it.
void Tweens::Impl::complete(Tween& tw, Object* obj) {
    if (tw.state == Tween::State::Waiting) begin(tw, obj);
    const std::uint32_t slot = slotOf(tw);
    if (obj) {
        switch (tw.property) {
            case TweenProperty::None:
                break;
            case TweenProperty::Float:
                *tw.f.value = tw.f.to;
                break;
            case TweenProperty::Path:
                write(tw, *obj, paths[routes[slot].path].back());
                break;
            default:
                write(tw, *obj, tw.v.to);
                break;
        }
    }
    Callback cb = std::move(extra[slot].done);
    end(tw);
    if (cb) cb();
}

// Start values are read here, once the delay has passed.
void Tweens::Impl::begin(Tween& tw, Object* obj) {
    if (!obj) {
        tw.state = Tween::State::Playing;
        return;
    }
    tw.state =
        tw.property == TweenProperty::Float ? Tween::State::FloatPlaying : Tween::State::Playing;
    const Node& n = obj->node();
    switch (tw.property) {
        case TweenProperty::None:
            break;
        case TweenProperty::Position:
            tw.v.from = glm::vec4(n.position(), 0.f);
            break;
        case TweenProperty::LocalPosition:
            tw.v.from = glm::vec4(n.localPosition(), 0.f);
            break;
        case TweenProperty::LocalScale:
            tw.v.from = glm::vec4(n.localScale(), 0.f);
            break;
        case TweenProperty::Euler:
            tw.v.from = glm::vec4(n.euler(), 0.f);
            break;
        case TweenProperty::LocalEuler:
            tw.v.from = glm::vec4(n.localEuler(), 0.f);
            break;
        case TweenProperty::Float:
            tw.f.from = *tw.f.value;
            tw.f.invDuration = tw.duration > 0.f ? 1.0 / tw.duration : 0.0;  // 0 s never divides
            tw.f.endRun = endRunOf(tw.duration);
            break;
        case TweenProperty::Rotation:
            beginRotation(tw, n.rotation());
            break;
        case TweenProperty::LocalRotation:
            beginRotation(tw, n.localRotation());
            break;
        case TweenProperty::Path:
            beginPath(tw, tw.has(Tween::kLocal) ? n.localPosition() : n.position());
            break;
    }
}

void Tweens::Impl::beginRotation(Tween& tw, const glm::quat& start) {
    TweenRoute& x = routes[slotOf(tw)];
    tw.v.from = toVec(start);
    float d = glm::dot(tw.v.from, tw.v.to);
    if (d < 0.f) {  // the short way round
        tw.v.to = -tw.v.to;
        d = -d;
    }
    if (d > kSlerpLinearDot) {
        x.angle = 0.f;
        return;
    }
    x.angle = std::acos(d);
    x.invSinAngle = 1.f / std::sin(x.angle);
}

void Tweens::Impl::beginPath(Tween& tw, const glm::vec3& start) {
    auto& pts = paths[routes[slotOf(tw)].path];
    pts[0] = glm::vec4(start, 0.f);
    float total = 0.f;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        total += glm::length(xyz(pts[k]) - xyz(pts[k - 1]));
        pts[k].w = total;
    }
}

glm::vec4 Tweens::Impl::slerp(const Tween& tw, float e) const {
    const TweenRoute& x = routes[slotOf(tw)];
    if (x.angle == 0.f) return glm::normalize(tw.v.from + (tw.v.to - tw.v.from) * e);
    const float a = std::sin((1.f - e) * x.angle) * x.invSinAngle;
    const float b = std::sin(e * x.angle) * x.invSinAngle;
    return tw.v.from * a + tw.v.to * b;
}

// Constant speed: e is the share of the whole length travelled.
glm::vec4 Tweens::Impl::pathPoint(const std::vector<glm::vec4>& pts, float e) {
    const std::size_t n = pts.size();
    if (n < 2) return pts[0];
    const float d = e * pts[n - 1].w;
    std::size_t k = 1;
    while (k < n - 1 && pts[k].w < d) ++k;
    const float seg = pts[k].w - pts[k - 1].w;
    const float s = seg > 0.f ? (d - pts[k - 1].w) / seg : 1.f;
    return pts[k - 1] + (pts[k] - pts[k - 1]) * s;
}

void Tweens::Impl::write(const Tween& tw, Object& obj, const glm::vec4& v) {
    Node& n = obj.node();
    switch (tw.property) {
        case TweenProperty::None:
            break;
        case TweenProperty::Position:
            n.setPosition(xyz(v));
            break;
        case TweenProperty::LocalPosition:
            n.setLocalPosition(xyz(v));
            break;
        case TweenProperty::LocalScale:
            n.setLocalScale(xyz(v));
            break;
        case TweenProperty::Euler:
            n.setEuler(xyz(v));
            break;
        case TweenProperty::LocalEuler:
            n.setLocalEuler(xyz(v));
            break;
        case TweenProperty::Float:
            *tw.f.value = v.x;
            break;
        case TweenProperty::Rotation:
            n.setRotation(toQuat(v));
            break;
        case TweenProperty::LocalRotation:
            n.setLocalRotation(toQuat(v));
            break;
        case TweenProperty::Path:
            if (tw.has(Tween::kLocal)) {
                n.setLocalPosition(xyz(v));
            } else {
                n.setPosition(xyz(v));
            }
            break;
    }
}

}  // namespace engine
