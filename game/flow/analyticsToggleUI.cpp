/*
 * The services hold the sharing choice; the toggle is filled from it, and a change by the player
 * is written back.
 */
#include "game/flow/analyticsToggleUI.h"

#include "engine/platform/Services.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/soundManager.h"

void analyticsToggleUI::start() {
    toggle_ = object().get<engine::Toggle>();
    if (!toggle_) return;
    toggle_->isOn = engine::services().sharing();
    toggle_->onValueChangedListeners.push_back([](bool on) {
        playSound("button");
        engine::services().setSharing(on);
    });
}

// Re-reading each frame makes a change from elsewhere show here.
void analyticsToggleUI::lateUpdate() {
    if (toggle_) toggle_->isOn = engine::services().sharing();
}
