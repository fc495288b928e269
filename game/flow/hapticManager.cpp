#include "game/flow/hapticManager.h"

#include "engine/core/Time.h"
#include "engine/platform/Services.h"
#include "engine/scene/SceneContext.h"

namespace {
void Pulse(engine::HapticPulse p) {
    engine::services().haptics().pulse(p);
}
}  // namespace

void hapticManager::awake() {
    Instance = this;
}

void hapticManager::start() {
    engine::services().haptics().setEnabled(true);
}

void hapticManager::update() {
    const float dt = engine::time().deltaTime;
    // Both repeats share the one timer.
    if (longHaptic) {
        hapTimer += dt;
        if (hapTimer > frequensy) {
            Pulse(engine::HapticPulse::Light);
            hapTimer = 0.f;
        }
    }
    if (hardLongHaptic) {
        hapTimer += dt;
        if (hapTimer > frequensy) {
            Pulse(engine::HapticPulse::Heavy);
            hapTimer = 0.f;
        }
    }
}

void hapticManager::LightHaptic() {
    Pulse(engine::HapticPulse::Light);
}

void hapticManager::MediumHaptic() {
    Pulse(engine::HapticPulse::Success);
}

void hapticManager::FailHaptic() {
    Pulse(engine::HapticPulse::Failure);
}

void hapticManager::ActivateLongHaptic(float freq) {
    frequensy = freq;
    longHaptic = true;
    hardLongHaptic = false;
}

void hapticManager::ActivateHardLongHaptic(float freq) {
    frequensy = freq;
    longHaptic = false;
    hardLongHaptic = true;
}

void hapticManager::DisactivateLongHaptic() {
    longHaptic = false;
    hardLongHaptic = false;
    frequensy = 1000.f;
    hapTimer = 0.f;
}
