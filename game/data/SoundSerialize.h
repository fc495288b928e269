#pragma once
// One entry of the sound bank: the game event it sounds for, the file, how loud and how much
// its pitch may wander from play to play, and whether the music ducks under it.
#include <string>

#include "engine/audio/Sound.h"
#include "engine/data/Reflect.h"

struct SoundSerialize {
    ENGINE_RECORD(SoundSerialize)
    std::string event;
    engine::SoundRef file;
    float volume = 1.f;
    float pitchMin = 1.f;
    float pitchMax = 1.f;
    bool music = false;  // on the music bus (the music switch), else on the sound bus
    bool duck = false;   // the music gives way under it for a moment

    template <class R>
    static void reflect(R& r) {
        r.field("event", &SoundSerialize::event)
            .field("file", &SoundSerialize::file)
            .field("volume", &SoundSerialize::volume)
            .field("pitchMin", &SoundSerialize::pitchMin)
            .field("pitchMax", &SoundSerialize::pitchMax)
            .field("music", &SoundSerialize::music)
            .field("duck", &SoundSerialize::duck);
    }
};
