#include "engine/data/Reflect.h"
#include "game/GameTypes.h"
#include "game/hero/banknot.h"
#include "game/hero/banknotContainersSerialize.h"
#include "game/hero/hero.h"
#include "game/hero/heroBody.h"
#include "game/hero/heroHand.h"
#include "game/hero/levelPileMode.h"
#include "game/hero/moneyStack.h"
#include "game/track/trackPiece.h"

namespace game {

// Registers the hero types with the authored-data system.
void registerHeroTypes() {
    engine::Types::component<banknot>();
    engine::Types::record<banknotContainersSerialize>();
    engine::Types::component<hero>();
    engine::Types::component<heroBody>();
    engine::Types::record<JewerlySerialize>();
    engine::Types::component<heroHand>();
    engine::Types::component<levelPileMode>();
    registerTrackPiece<moneyStack>(
        {.bot = trackPiece::Bot::pile,
         .note = "pickup pile: its currency adds to the stack, another costs as many from the "
                 "bottom"});
}

}  // namespace game
