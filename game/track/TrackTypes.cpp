#include "engine/data/Reflect.h"
#include "game/GameTypes.h"
#include "game/track/arkaMain.h"
#include "game/track/arkaTrigger.h"
#include "game/track/countryZone.h"
#include "game/track/currencyChangeTrigger.h"
#include "game/track/currencyMark.h"
#include "game/track/escalatorExitTrigger.h"
#include "game/track/escalatorMotion.h"
#include "game/track/eskalatorTrigger.h"
#include "game/track/gateTrigger.h"
#include "game/track/handTrigger.h"
#include "game/track/heightObstacleTrigger.h"
#include "game/track/jumpTrigger.h"
#include "game/track/obstacleTrigger.h"
#include "game/track/rampaTrigger.h"
#include "game/track/rampaTriggerExit.h"
#include "game/track/shredder.h"
#include "game/track/stepTrigger.h"
#include "game/track/wallZoneTrigger.h"

namespace game {

// Registers the track types with the authored-data system.
void registerTrackTypes() {
    engine::Types::component<arkaMain>();
    engine::Types::component<currencyMark>();
    engine::Types::component<arkaTrigger>();
    engine::Types::component<obstacleTrigger>();
    engine::Types::component<heightObstacleTrigger>();
    engine::Types::component<handTrigger>();
    engine::Types::component<stepTrigger>();
    engine::Types::component<shredder>();
    engine::Types::component<countryZone>();
    engine::Types::component<currencyChangeTrigger>();
    engine::Types::component<gateTrigger>();
    engine::Types::component<jumpTrigger>();
    engine::Types::component<rampaTrigger>();
    engine::Types::component<rampaTriggerExit>();
    engine::Types::component<wallZoneTrigger>();
    engine::Types::component<eskalatorTrigger>();
    engine::Types::component<escalatorExitTrigger>();
    engine::Types::component<escalatorMotion>();
}

}  // namespace game
