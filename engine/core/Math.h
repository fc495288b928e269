#pragma once
// Small math shared by engine and game: clamped lerps, round half to even, and Euler angles in
// degrees applied z, then x, then y.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline float clamp01(float t) {
    return t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
}
// Lower bound first: a reversed range (sideways limits that cross) yields the lower bound, where
// std::clamp would be undefined.
inline float clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
inline float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.f;
    return clamp01((v - a) / (b - a));
}
// Rounding of the game: halves go to the even neighbour. Values beyond the integer range stop at
// its ends (and NaN reads as 0) rather than wrapping to a nonsense count.
inline int roundToInt(float v) {
    const float r = std::nearbyint(v);
    if (!(r == r)) return 0;
    if (r >= 2147483647.f) return 2147483647;
    if (r <= -2147483648.f) return -2147483647 - 1;
    return static_cast<int>(r);
}
// a + b, stopping at the ends of the integer range: counters never wrap.
inline int addClamped(int a, int b) {
    const long long s = static_cast<long long>(a) + b;
    return s > 2147483647LL ? 2147483647
                            : (s < -2147483648LL ? -2147483647 - 1 : static_cast<int>(s));
}
inline float moveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}

glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q);  // each angle in [0, 360)
float wrapAngle(float degrees);             // into [0, 360)
float deltaAngle(float from, float to);     // shortest signed difference, (-180, 180]

}  // namespace engine
