#pragma once
// Easing curves of the tweens. OutQuad is the library default.
namespace engine {

enum class Ease {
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

}  // namespace engine
