#pragma once
// Easing curves of the tweens. OutQuad is the library default.
#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t {
    Unset,  // the default: OutQuad
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

float evaluate(Ease e, float t);  // t in [0, 1]

// The same, with the curves most tweens use folded into the caller.
inline float ease(Ease e, float t) {
    if (e == Ease::Linear) return t;
    if (e == Ease::Unset || e == Ease::OutQuad) {
        const float u = 1.f - t;
        return 1.f - u * u;
    }
    return evaluate(e, t);
}

}  // namespace engine
