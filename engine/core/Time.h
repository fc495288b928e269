#pragma once
// Frame time. Game time is scaled by timeScale; real (unscaled) time is not. Physics runs in
// fixed steps of game time.
#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0.f;          // scaled frame time
    float unscaledDeltaTime = 0.f;  // real frame time
    float timeScale = 1.f;
    double time = 0.0;          // game time since the world started
    double unscaledTime = 0.0;  // real time since the world started
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;
    bool inFixedStep = false;
    std::uint64_t frameCount = 0;
};

}  // namespace engine
