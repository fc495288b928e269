#pragma once
// The sound bank: which file sounds for which game event, and how quick pickups climb in pitch.
// A designer swaps a sound here without touching code.
#include <string_view>
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/SoundSerialize.h"

struct soundBankSO {
    ENGINE_RECORD(soundBankSO)
    std::vector<SoundSerialize> sounds;
    float pickupPitchStep = 0.06f;  // each quick pickup sounds this much higher
    float pickupPitchMax = 1.6f;
    float pickupStreakPause = 0.6f;  // seconds without a pickup that start the climb again
    float shotPeriod = 0.12f;        // seconds between the gun's shot sounds

    const SoundSerialize* find(std::string_view event) const {
        for (const SoundSerialize& s : sounds)
            if (s.event == event) return &s;
        return nullptr;
    }

    template <class R>
    static void reflect(R& r) {
        r.field("sounds", &soundBankSO::sounds)
            .field("pickupPitchStep", &soundBankSO::pickupPitchStep)
            .field("pickupPitchMax", &soundBankSO::pickupPitchMax)
            .field("pickupStreakPause", &soundBankSO::pickupStreakPause)
            .field("shotPeriod", &soundBankSO::shotPeriod);
    }
};
