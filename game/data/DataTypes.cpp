#include "game/GameTypes.h"

namespace game {

// Registers the data types with the authored-data system.
void registerDataTypes() {}

}  // namespace game
