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
    const std::size_t n = order.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t slot = order[i];
        if (step(slot, t)) order[kept++] = slot;
    }
    // Tweens started by this pass's callbacks wait for the next pass, behind the older ones.
    for (std::size_t i = n; i < order.size(); ++i) order[kept++] = order[i];
    order.resize(kept);
    advancing = false;
}

// Returns whether the tween stays in the order.
bool Tweens::Impl::step(std::uint32_t slot, const Time& t) {
    Tween& tw = pool[slot];
    if (tw.state == Tween::State::Dead) {
        release(slot);
        return false;
    }
    Object* obj = nullptr;
    if (tw.hasTarget) {
        obj = tw.target.get();
        if (!obj) {  // its object is gone: dropped without a word
            kill(tw);
            release(slot);
            return false;
        }
    }
    if (tw.born != t.frameCount) tw.elapsed += tw.realTime ? t.unscaledDeltaTime : t.deltaTime;
    if (tw.elapsed + kTimeEpsilon < tw.delay) return true;
    if (tw.state == Tween::State::Waiting) begin(tw, obj);
    const double run = tw.elapsed - tw.delay;
    if (run + kTimeEpsilon >= tw.duration) {
        complete(tw, obj);
        release(slot);
        return false;
    }
    if (obj) {
        const float progress = clamp01(static_cast<float>(run / tw.duration));
        write(tw, *obj, interpolate(tw, evaluate(tw.ease, progress)));
    }
    return true;
}

// The end value, then the callback. The callback is moved out first: it may start tweens
// that grow the pool under it.
void Tweens::Impl::complete(Tween& tw, Object* obj) {
    if (tw.state == Tween::State::Waiting) begin(tw, obj);
    if (obj && tw.property != TweenProperty::None) write(tw, *obj, endValue(tw));
    Callback cb = std::move(tw.done);
    end(tw);
    if (cb) cb();
}

// Start values are read here, once the delay has passed.
void Tweens::Impl::begin(Tween& tw, Object* obj) {
    tw.state = Tween::State::Playing;
    if (!obj) return;
    const Node& n = obj->node();
    switch (tw.property) {
        case TweenProperty::None:
            break;
        case TweenProperty::Position:
            tw.from = glm::vec4(n.position(), 0.f);
            break;
        case TweenProperty::LocalPosition:
            tw.from = glm::vec4(n.localPosition(), 0.f);
            break;
        case TweenProperty::LocalScale:
            tw.from = glm::vec4(n.localScale(), 0.f);
            break;
        case TweenProperty::Euler:
            tw.from = glm::vec4(n.euler(), 0.f);
            break;
        case TweenProperty::LocalEuler:
            tw.from = glm::vec4(n.localEuler(), 0.f);
            break;
        case TweenProperty::Float:
            tw.from.x = *tw.value;
            break;
        case TweenProperty::Rotation:
            beginRotation(tw, n.rotation());
            break;
        case TweenProperty::LocalRotation:
            beginRotation(tw, n.localRotation());
            break;
        case TweenProperty::Path:
            beginPath(tw, tw.local ? n.localPosition() : n.position());
            break;
    }
}

void Tweens::Impl::beginRotation(Tween& tw, const glm::quat& start) {
    tw.from = toVec(start);
    float d = glm::dot(tw.from, tw.to);
    if (d < 0.f) {  // the short way round
        tw.to = -tw.to;
        d = -d;
    }
    if (d > kSlerpLinearDot) {
        tw.angle = 0.f;
        return;
    }
    tw.angle = std::acos(d);
    tw.invSinAngle = 1.f / std::sin(tw.angle);
}

void Tweens::Impl::beginPath(Tween& tw, const glm::vec3& start) {
    auto& pts = paths[tw.path];
    pts[0] = glm::vec4(start, 0.f);
    float total = 0.f;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        total += glm::length(xyz(pts[k]) - xyz(pts[k - 1]));
        pts[k].w = total;
    }
}

glm::vec4 Tweens::Impl::interpolate(const Tween& tw, float e) const {
    switch (tw.property) {
        case TweenProperty::Rotation:
        case TweenProperty::LocalRotation:
            return slerp(tw, e);
        case TweenProperty::Path:
            return pathPoint(paths[tw.path], e);
        default:
            return tw.from + (tw.to - tw.from) * e;  // eases may overshoot: unclamped
    }
}

glm::vec4 Tweens::Impl::slerp(const Tween& tw, float e) {
    if (tw.angle == 0.f) return glm::normalize(tw.from + (tw.to - tw.from) * e);
    const float a = std::sin((1.f - e) * tw.angle) * tw.invSinAngle;
    const float b = std::sin(e * tw.angle) * tw.invSinAngle;
    return tw.from * a + tw.to * b;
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

glm::vec4 Tweens::Impl::endValue(const Tween& tw) const {
    return tw.property == TweenProperty::Path ? paths[tw.path].back() : tw.to;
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
            *tw.value = v.x;
            break;
        case TweenProperty::Rotation:
            n.setRotation(toQuat(v));
            break;
        case TweenProperty::LocalRotation:
            n.setLocalRotation(toQuat(v));
            break;
        case TweenProperty::Path:
            if (tw.local) {
                n.setLocalPosition(xyz(v));
            } else {
                n.setPosition(xyz(v));
            }
            break;
    }
}

}  // namespace engine
