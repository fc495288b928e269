#pragma once
// Dresses a freshly spawned level in its theme: the sky, the ground's surface, the edges along
// the ground, the start and finish arches and the side props. Scenery is spawned under the level,
// so it goes with it.
#include "engine/scene/Object.h"
#include "game/data/themeSO.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine

namespace game {

// ground: the level's track surface (its scale is its size); finish: where the finish arch stands
// (null: none); camera: gets the sky colour (null: left as it is).
void applyTheme(const themeSO& theme, engine::Object& level, engine::Node* ground,
                const engine::Node* finish, engine::Camera* camera);

}  // namespace game
