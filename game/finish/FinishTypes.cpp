#include "engine/data/Reflect.h"
#include "game/GameTypes.h"
#include "game/finish/ShopItemSerialize.h"
#include "game/finish/finishShop.h"
#include "game/finish/finishTrigger.h"

namespace game {

// Registers the finish types with the authored-data system.
void registerFinishTypes() {
    engine::Types::record<ShopItemSerialize>();
    engine::Types::component<finishShop>();
    engine::Types::component<finishTrigger>();
}

}  // namespace game
