#pragma once
// A float curve: keys with in and out tangents, cubic Hermite between neighbouring keys and
// held flat outside the first and last key. Authored as [[time, value, in, out], ...] or
// {"keys": [...]}.
#include <vector>

namespace engine {

struct CurveKey {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;
    float outTangent = 0.f;
    bool operator==(const CurveKey&) const = default;
};

class Curve {
public:
    std::vector<CurveKey> keys;  // sorted by time

    Curve() = default;
    explicit Curve(std::vector<CurveKey> k) : keys(std::move(k)) {}
    // A straight line from (t0, v0) to (t1, v1).
    static Curve linear(float t0, float v0, float t1, float v1);
    static Curve constant(float v) { return Curve({{0.f, v, 0.f, 0.f}}); }

    // 0 for a curve without keys.
    float evaluate(float t) const;
    bool operator==(const Curve&) const = default;
};

}  // namespace engine
