#include "game/flow/soundManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/app/World.h"
#include "engine/core/Log.h"

namespace {
constexpr std::string_view kMusic = "music";
constexpr std::string_view kShredder = "shredder";
constexpr std::string_view kPickup = "pickup";

engine::AudioBus busOf(const SoundSerialize& s) {
    return s.music ? engine::AudioBus::Music : engine::AudioBus::Effects;
}
}  // namespace

void soundManager::awake() {
    Instance = this;
    ReadSettings();
    ApplySettings();
    AddSounds();
}

// The music carries on across scene loads: a new level keeps the loop that plays.
void soundManager::start() {
    AddSounds();
    StartMusic();
}

void soundManager::onDestroy() {
    ShredderLoop(false);
    if (Instance == this) Instance.reset();
}

void soundManager::Play(std::string_view event) {
    if (!_soundBank) return;
    if (const SoundSerialize* s = _soundBank->find(event)) PlayEntry(*s, 1.f, false);
}

void soundManager::PlayPickup() {
    if (!_soundBank) return;
    const SoundSerialize* s = _soundBank->find(kPickup);
    if (!s) return;
    const double now = engine::time().unscaledTime;
    pickupStreak = now - lastPickup_ <= _soundBank->pickupStreakPause ? pickupStreak + 1 : 0;
    lastPickup_ = now;
    const float climb = 1.f + _soundBank->pickupPitchStep * static_cast<float>(pickupStreak);
    PlayEntry(*s, std::min(climb, _soundBank->pickupPitchMax), false);
}

void soundManager::GunFire(bool onTarget) {
    if (!_soundBank) return;
    const double now = engine::time().unscaledTime;
    if (now < nextShot_) return;
    nextShot_ = now + _soundBank->shotPeriod;
    Play("shot");
    if (onTarget) Play("hit");
}

void soundManager::ShredderLoop(bool on) {
    engine::Audio& audio = engine::audio();
    if (!on) {
        audio.stop(shredder_);
        shredder_ = {};
        return;
    }
    if (audio.playing(shredder_) || !_soundBank) return;
    if (const SoundSerialize* s = _soundBank->find(kShredder)) shredder_ = PlayEntry(*s, 1.f, true);
}

void soundManager::StartMusic() {
    if (!_soundBank) return;
    const SoundSerialize* s = _soundBank->find(kMusic);
    if (!s || !s->file || engine::audio().findLoop(s->file->name)) return;
    PlayEntry(*s, 1.f, true);
}

void soundManager::StopMusic() {
    if (!_soundBank) return;
    const SoundSerialize* s = _soundBank->find(kMusic);
    if (!s || !s->file) return;
    engine::Audio& audio = engine::audio();
    audio.stop(audio.findLoop(s->file->name));
}

void soundManager::SetSoundOn(bool on) {
    soundOn = on;
    ApplySettings();
    SaveSettings();
}

void soundManager::SetMusicOn(bool on) {
    musicOn = on;
    ApplySettings();
    SaveSettings();
}

// The mixer keeps the decoded sounds; a sound it already knows is not added twice.
void soundManager::AddSounds() {
    if (!_soundBank) return;
    engine::Audio& audio = engine::audio();
    for (const SoundSerialize& s : _soundBank->sounds) audio.add(s.file);
}

engine::Voice soundManager::PlayEntry(const SoundSerialize& s, float pitchScale, bool loop) {
    if (!s.file) return {};
    engine::Audio& audio = engine::audio();
    const float pitch = RandomPitch(s) * pitchScale;
    return loop ? audio.loop(s.file->name, s.volume, pitch, busOf(s))
                : audio.play(s.file->name, s.volume, pitch, busOf(s));
}

float soundManager::RandomPitch(const SoundSerialize& s) {
    if (!(s.pitchMax > s.pitchMin)) return s.pitchMin;
    // xorshift32: a few bits of wander per play
    pitchState_ ^= pitchState_ << 13;
    pitchState_ ^= pitchState_ >> 17;
    pitchState_ ^= pitchState_ << 5;
    const float u = static_cast<float>(pitchState_ >> 8) / static_cast<float>(1u << 24);
    return s.pitchMin + u * (s.pitchMax - s.pitchMin);
}

// A missing settings file leaves both switches as they are (on); one that is there and cannot
// be used says so once, naming it and the switches played with instead.
void soundManager::ReadSettings() {
    engine::Storage& storage = engine::storage();
    const std::string path = engine::Storage::join(storage.directory(), kSettingsFile);
    std::string problem;
    if (!storage.exists(path)) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            problem = "not a file";
    } else if (const auto text = storage.read(path, &problem); text) {
        const engine::Json j = engine::Json::parse(*text, nullptr, false);
        if (!j.is_object()) {
            problem = "not a JSON object";
        } else {
            const auto take = [&](const char* key, bool& out) {
                auto it = j.find(key);
                if (it == j.end()) return;
                if (it->is_boolean())
                    out = it->get<bool>();
                else if (problem.empty())
                    problem = fmt::format("\"{}\" is not true or false", key);
            };
            take("sound", soundOn);
            take("music", musicOn);
        }
    }
    if (!problem.empty())
        engine::logWarning(
            fmt::format("SOUND SETTINGS {} CANT BE USED ({}), PLAYING WITH SOUND {} "
                        "AND MUSIC {}",
                        path, problem, soundOn ? "ON" : "OFF", musicOn ? "ON" : "OFF"));
}

void soundManager::SaveSettings() {
    engine::Storage& storage = engine::storage();
    const engine::Json j = {{"sound", soundOn}, {"music", musicOn}};
    std::string error;
    if (!storage.replace(engine::Storage::join(storage.directory(), kSettingsFile), j.dump(),
                         &error))
        engine::logWarning("SOUND SETTINGS NOT SAVED " + error);
}

void soundManager::ApplySettings() {
    engine::Audio& audio = engine::audio();
    audio.setBusMuted(engine::AudioBus::Effects, !soundOn);
    audio.setBusMuted(engine::AudioBus::Music, !musicOn);
}
