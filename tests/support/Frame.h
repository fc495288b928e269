#pragma once

namespace engine_test {

// The fixed frame time the tests step the game with.
inline constexpr float kFrame = 1.f / 60;

}  // namespace engine_test
