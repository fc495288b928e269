#include "game/GameTypes.h"

namespace game {

// Registers the camera types with the authored-data system.
void registerCameraTypes() {}

}  // namespace game
