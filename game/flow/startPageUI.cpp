#include "game/flow/startPageUI.h"

#include "game/flow/uiManager.h"

void startPageUI::PressStartButton() {
    uiManager::Instance->PressStartButton();
}
