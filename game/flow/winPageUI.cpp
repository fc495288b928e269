#include "game/flow/winPageUI.h"

#include "game/flow/uiManager.h"

void winPageUI::PressContinueButton() {
    uiManager::Instance->PressContinueButton();
}
