#include "game/flow/upPanelUI.h"

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "game/flow/playerManager.h"

void upPanelUI::Init() {
    if (fillImage) fillImage->fillAmount = 0.f;
    if (levelText)
        levelText->text =
            fmt::format("LEVEL {}", engine::addClamped(playerManager::Instance->mainLevel, 1));
}

void upPanelUI::ProgressUpdate(float _prog) {
    if (fillImage) fillImage->fillAmount = _prog;
}
