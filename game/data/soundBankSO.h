#pragma once
// The sound bank: which file sounds for which game event, how quick pickups climb in pitch, how
// far the music ducks and how wide effects spread across the speakers.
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
    float masterVolume = 1.f;        // the whole mix, ahead of the master's limiter
    float duckGain = 0.5f;           // the music under a ducking sound (0.5: about 6 dB down)
    float duckHold = 0.3f;           // seconds the music stays down
    float panWidth = 0.6f;           // the pan of a sound at the screen's edge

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
            .field("shotPeriod", &soundBankSO::shotPeriod)
            .field("masterVolume", &soundBankSO::masterVolume)
            .field("duckGain", &soundBankSO::duckGain)
            .field("duckHold", &soundBankSO::duckHold)
            .field("panWidth", &soundBankSO::panWidth);
    }
};
