#include "engine/data/Reflect.h"
#include "game/GameTypes.h"
#include "game/finish/ClothesSerialize.h"
#include "game/finish/ShootItemPartsSerialize.h"
#include "game/finish/ShootItemSerialize.h"
#include "game/finish/ShootingRangeItemsSerialize.h"
#include "game/finish/ShopItemSerialize.h"
#include "game/finish/SingleShootingItemSerializa.h"
#include "game/finish/branchFinish.h"
#include "game/finish/chooseFinishTapUI.h"
#include "game/finish/chooseFinishTrigger.h"
#include "game/finish/finishChoosePoint.h"
#include "game/finish/finishGirlAnim.h"
#include "game/finish/finishItemCollider.h"
#include "game/finish/finishShooting.h"
#include "game/finish/finishShootingRange.h"
#include "game/finish/finishShop.h"
#include "game/finish/finishTrigger.h"
#include "game/finish/girlPrefab.h"
#include "game/finish/shopRow.h"

namespace game {

// Registers the finish types with the authored-data system.
void registerFinishTypes() {
    engine::Types::record<ShopItemSerialize>();
    engine::Types::component<finishShop>();
    engine::Types::component<finishTrigger>();
    engine::Types::component<shopRow>();
    engine::Types::component<finishItemCollider>();
    engine::Types::record<ShootingRangeItemsSerialize>();
    engine::Types::record<ClothesSerialize>();
    engine::Types::record<SingleShootingItemSerializa>();
    engine::Types::component<finishShootingRange>();
    engine::Types::record<ShootItemPartsSerialize>();
    engine::Types::record<ShootItemSerialize>();
    engine::Types::component<girlPrefab>();
    engine::Types::component<finishGirlAnim>();
    engine::Types::component<finishShooting>();
    engine::Types::component<chooseFinishTapUI>();
    engine::Types::component<finishChoosePoint>();
    engine::Types::component<chooseFinishTrigger>();
    engine::Types::component<branchFinish>();
}

}  // namespace game
