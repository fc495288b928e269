#include "game/flow/loosePageUI.h"

#include "game/flow/uiManager.h"

void loosePageUI::PressRestartButton() {
    uiManager::Instance->PressRestartButton();
}
