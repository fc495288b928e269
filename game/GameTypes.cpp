#include "game/GameTypes.h"

namespace game {

void registerGameTypes() {
    registerDataTypes();
    registerFlowTypes();
    registerHeroTypes();
    registerTrackTypes();
    registerFinishTypes();
    registerCameraTypes();
}

}  // namespace game
