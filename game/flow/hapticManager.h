#pragma once
// One-shot vibration pulses for the rest of the game, and a pulse repeated at a fixed period.
#include "engine/data/Reflect.h"

class hapticManager : public engine::Component {
    ENGINE_COMPONENT(hapticManager)
public:
    static inline engine::Ref<hapticManager> Instance;
    bool longHaptic = false;
    bool hardLongHaptic = false;
    float frequensy = 1000.f;
    float hapTimer = 0.f;

    void awake() override;
    void start() override;
    void update() override;

    void LightHaptic();
    void MediumHaptic();
    void FailHaptic();
    void ActivateLongHaptic(float freq);
    void ActivateHardLongHaptic(float freq);
    void DisactivateLongHaptic();

    template <class R>
    static void reflect(R& r) {
        r.field("longHaptic", &hapticManager::longHaptic)
            .field("hardLongHaptic", &hapticManager::hardLongHaptic)
            .field("frequensy", &hapticManager::frequensy)
            .field("hapTimer", &hapticManager::hapTimer)
            .op("LightHaptic", &hapticManager::LightHaptic)
            .op("MediumHaptic", &hapticManager::MediumHaptic)
            .op("FailHaptic", &hapticManager::FailHaptic)
            .op("ActivateLongHaptic", &hapticManager::ActivateLongHaptic)
            .op("ActivateHardLongHaptic", &hapticManager::ActivateHardLongHaptic)
            .op("DisactivateLongHaptic", &hapticManager::DisactivateLongHaptic);
    }
};
