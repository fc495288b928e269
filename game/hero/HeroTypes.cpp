#include "game/GameTypes.h"

namespace game {

// Registers the hero types with the authored-data system.
void registerHeroTypes() {}

}  // namespace game
