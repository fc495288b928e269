#include "game/GameTypes.h"

namespace game {

// Registers the flow types with the authored-data system.
void registerFlowTypes() {}

}  // namespace game
