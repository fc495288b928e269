#include "game/GameTypes.h"

namespace game {

// Registers the track types with the authored-data system.
void registerTrackTypes() {}

}  // namespace game
