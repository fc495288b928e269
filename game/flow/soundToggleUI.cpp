#include "game/flow/soundToggleUI.h"

#include "game/flow/soundManager.h"

void soundToggleUI::start() {
    toggle_ = object().get<engine::Toggle>();
    if (!toggle_) return;
    toggle_->isOn = Setting();
    toggle_->onValueChangedListeners.push_back([this](bool on) {
        soundManager* s = soundManager::Instance.get();
        if (!s) return;
        // One click either way: heard before sound goes off, or once it is back on.
        s->Play("button");
        if (music)
            s->SetMusicOn(on);
        else
            s->SetSoundOn(on);
        if (!music && on) s->Play("button");
    });
}

// The developer panel outlives scene loads, and either pair may have changed the setting.
void soundToggleUI::lateUpdate() {
    if (toggle_) toggle_->isOn = Setting();
}

bool soundToggleUI::Setting() const {
    const soundManager* s = soundManager::Instance.get();
    if (!s) return true;
    return music ? s->musicOn : s->soundOn;
}
