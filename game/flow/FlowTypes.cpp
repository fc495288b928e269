#include "game/GameTypes.h"
#include "game/flow/SDKInit.h"
#include "game/flow/ScreenshoterInput.h"
#include "game/flow/analyticsToggleUI.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/giftName.h"
#include "game/flow/hapticManager.h"
#include "game/flow/hiddenMenu.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/levelReport.h"
#include "game/flow/levelResultsUI.h"
#include "game/flow/levelStats.h"
#include "game/flow/loosePageUI.h"
#include "game/flow/myDataFunc.h"
#include "game/flow/playerManager.h"
#include "game/flow/soundManager.h"
#include "game/flow/soundToggleUI.h"
#include "game/flow/startPageUI.h"
#include "game/flow/tutorPageUI.h"
#include "game/flow/uiManager.h"
#include "game/flow/upPanelUI.h"
#include "game/flow/winPageUI.h"

namespace game {

// Registers the flow types with the authored-data system.
void registerFlowTypes() {
    engine::Types::component<gameManager>();
    engine::Types::component<levelManager>();
    engine::Types::component<levelPrefab>();
    engine::Types::component<playerManager>();
    engine::Types::component<myDataFunc>();
    engine::Types::component<inputManager>();
    engine::Types::component<uiManager>();
    engine::Types::component<startPageUI>();
    engine::Types::component<winPageUI>();
    engine::Types::component<loosePageUI>();
    engine::Types::component<upPanelUI>();
    engine::Types::component<tutorPageUI>();
    engine::Types::component<giftName>();
    engine::Types::component<levelResultsUI>();
    engine::Types::component<hapticManager>();
    engine::Types::component<SDKInit>();
    engine::Types::component<hiddenMenu>();
    engine::Types::component<ScreenshoterInput>();
    engine::Types::component<bot>();
    engine::Types::component<levelReport>();
    engine::Types::component<levelStats>();
    engine::Types::component<soundManager>();
    engine::Types::component<soundToggleUI>();
    engine::Types::component<analyticsToggleUI>();
}

}  // namespace game
