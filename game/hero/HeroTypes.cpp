#include "game/GameTypes.h"

#include "engine/data/Reflect.h"
#include "game/hero/heroHand.h"

namespace game {

// Registers the hero types with the authored-data system.
void registerHeroTypes() {
    engine::Types::record<JewerlySerialize>();
    engine::Types::component<heroHand>();
}

}  // namespace game
