#pragma once
// The game's sounds: plays the bank's entry for a game event, climbs the pickup pitch while
// pickups come quickly, keeps the shredder loop while the hero is inside one, and plays the
// level's theme music on the start screen and during the run, its finale cue at the finish line.
// An effect sounds from its object's side of the screen. The sound and music switches are kept
// in a settings file of their own beside the save file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/data/Reflect.h"
#include "game/data/musicSO.h"
#include "game/data/soundBankSO.h"

class soundManager : public engine::Component {
    ENGINE_COMPONENT(soundManager)
public:
    static inline engine::Ref<soundManager> Instance;
    static constexpr const char* kSettingsFile = "soundSettings.json";

    engine::Asset<soundBankSO> _soundBank;
    bool soundOn = true;
    bool musicOn = true;
    int pickupStreak = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    // The bank's sound for the event, once, panned by where `at` is on screen (the middle when
    // null); an event the bank does not list stays silent.
    void Play(std::string_view event, const engine::Object* at = nullptr);
    void PlayEvent(const std::string& event) { Play(event); }
    // A pickup: each one soon after the last sounds a little higher.
    void PlayPickup(const engine::Object* at = nullptr);
    // The gun fires a stream while the finger drags: a shot every shotPeriod, with a hit while
    // the ray is on something to buy.
    void GunFire(bool onTarget);
    void ShredderLoop(bool on);
    // The current level's theme music (its intro, then its loops); the same music that plays
    // already goes on.
    void StartMusic();
    void StopMusic();
    // The loops give way to the finale cue.
    void MusicFinale();
    void SetSoundOn(bool on);
    void SetMusicOn(bool on);

    template <class R>
    static void reflect(R& r) {
        r.field("_soundBank", &soundManager::_soundBank)
            .op("PlayEvent", &soundManager::PlayEvent)
            .op("StartMusic", &soundManager::StartMusic)
            .op("StopMusic", &soundManager::StopMusic)
            .op("MusicFinale", &soundManager::MusicFinale)
            .op("SetSoundOn", &soundManager::SetSoundOn)
            .op("SetMusicOn", &soundManager::SetMusicOn);
    }

private:
    void AddSounds();
    engine::Voice PlayEntry(const SoundSerialize& s, float pitchScale, bool loop, float pan = 0.f);
    float PanOf(const engine::Object* at) const;
    float RandomPitch(const SoundSerialize& s);
    void ReadSettings();
    void SaveSettings();
    void ApplySettings();

    double lastPickup_ = -1.0e9;
    double nextShot_ = 0.0;
    engine::Voice shredder_;
    std::uint32_t pitchState_ =
        0x9e3779b9u;  // its own draws: the game's seeded stream stays as it was
};

// A theme's music as the mixer plays it: the bank gives each section's file and volume. A
// section whose event the bank lacks is left silent, with a warning.
engine::MusicScore musicScore(const musicSO& music, const soundBankSO& bank);

namespace engine {
class Content;
}
namespace game {
// --validate: every theme music file's (data/music/*.json) sections name a music event of the
// sound bank (data/sounds.json). One line a fault: "<file>: musicSO.<where>.event: <problem>".
void checkMusic(engine::Content& content, std::vector<std::string>& errors);
}  // namespace game

// The bank's sound for a game event, when there is a sound manager; from `at`'s side of the
// screen when given.
inline void playSound(std::string_view event, const engine::Object* at = nullptr) {
    if (soundManager* s = soundManager::Instance.get()) s->Play(event, at);
}
