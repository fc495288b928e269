#pragma once
// Collision layers the game's trigger volumes and rays test. Every trigger acts only for the
// hero's body; cut banknotes, piles and the volumes themselves sit on other layers.
#include "engine/scene/Object.h"

namespace collisionLayers {
inline constexpr int heroBody = 10;
inline constexpr int rangeItem = 20;
inline constexpr int rangeTarget = 21;

inline bool isHeroBody(const engine::Object& o) {
    return o.layer() == heroBody;
}
}  // namespace collisionLayers
