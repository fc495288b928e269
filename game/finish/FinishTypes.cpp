#include "game/GameTypes.h"

namespace game {

// Registers the finish types with the authored-data system.
void registerFinishTypes() {}

}  // namespace game
