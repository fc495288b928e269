#include "game/flow/soundManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/look/Camera.h"
#include "game/flow/levelManager.h"

namespace {
constexpr std::string_view kShredder = "shredder";
constexpr std::string_view kPickup = "pickup";

engine::AudioBus busOf(const SoundSerialize& s) {
    return s.music ? engine::AudioBus::Music : engine::AudioBus::Effects;
}

const themeSO* currentTheme() {
    const levelManager* lm = levelManager::Instance.get();
    if (!lm) return nullptr;
    if (lm->curLevel && lm->curLevel->theme) return lm->curLevel->theme.get();
    return lm->_defaultTheme.get();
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

void soundManager::Play(std::string_view event, const engine::Object* at) {
    if (!_soundBank) return;
    if (const SoundSerialize* s = _soundBank->find(event)) PlayEntry(*s, 1.f, false, PanOf(at));
}

// Where the object is across the screen, seen by the scene's camera, scaled to the bank's width.
float soundManager::PanOf(const engine::Object* at) const {
    if (!at || !_soundBank) return 0.f;
    const engine::Camera* cam = nullptr;
    for (const engine::Object* root : engine::World::current().scene.roots())
        if ((cam = root->getInChildren<engine::Camera>())) break;
    if (!cam) return 0.f;
    const glm::vec3 p = cam->node().inverseTransformPoint(at->node().position());
    const glm::vec2 screen = engine::World::current().input.screenSize();
    const float aspect = screen.y > 0.f ? screen.x / screen.y : 1.f;
    const float half = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.f, 179.f)) * 0.5f);
    if (!(p.z > 0.01f) || !(half > 0.f)) return 0.f;
    const float x = p.x / (p.z * half * aspect);
    return std::isfinite(x) ? std::clamp(x, -1.f, 1.f) * _soundBank->panWidth : 0.f;
}

void soundManager::PlayPickup(const engine::Object* at) {
    if (!_soundBank) return;
    const SoundSerialize* s = _soundBank->find(kPickup);
    if (!s) return;
    const double now = engine::time().unscaledTime;
    pickupStreak = now - lastPickup_ <= _soundBank->pickupStreakPause ? pickupStreak + 1 : 0;
    lastPickup_ = now;
    const float climb = 1.f + _soundBank->pickupPitchStep * static_cast<float>(pickupStreak);
    PlayEntry(*s, std::min(climb, _soundBank->pickupPitchMax), false, PanOf(at));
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

engine::MusicScore musicScore(const musicSO& m, const soundBankSO& bank) {
    auto part = [&](const MusicSectionSerialize& s) {
        engine::MusicPart p;
        const SoundSerialize* e = bank.find(s.event);
        if (!e || !e->file) {
            engine::logWarning("MUSIC EVENT NOT IN THE SOUND BANK " + s.event);
            return p;
        }
        p.sound = e->file->name;
        p.volume = e->volume;
        p.pan = s.pan;
        p.length = s.length;
        return p;
    };
    engine::MusicScore score;
    score.name = m.intro.event;  // a theme's music is known by its intro
    score.intro = part(m.intro);
    for (const MusicLayerSerialize& l : m.layers) {
        engine::MusicLayer layer;
        for (const MusicSectionSerialize& s : l.sections) layer.sections.push_back(part(s));
        layer.order = l.order;
        score.layers.push_back(std::move(layer));
    }
    score.finale = part(m.finale);
    return score;
}

void game::checkMusic(engine::Content& content, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(content.root()) / "data" / "music";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    const auto bank = content.asset<soundBankSO>("data/sounds.json");
    if (!bank) return;  // the loader names what is wrong with the bank
    std::vector<std::string> paths;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            paths.push_back("data/music/" + it->path().filename().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        const auto m = content.asset<musicSO>(path);
        if (!m) continue;
        auto check = [&](const MusicSectionSerialize& s, const std::string& where) {
            const SoundSerialize* e = bank->find(s.event);
            const std::string at = path + ": musicSO." + where + ".event: " + s.event;
            if (!e || !e->file)
                errors.push_back(at + " is not a sound of data/sounds.json");
            else if (!e->music)
                errors.push_back(at + " is not on the music switch (\"music\": true)");
        };
        check(m->intro, "intro");
        check(m->finale, "finale");
        for (std::size_t l = 0; l < m->layers.size(); ++l)
            for (std::size_t i = 0; i < m->layers[l].sections.size(); ++i)
                check(m->layers[l].sections[i], fmt::format("layers[{}].sections[{}]", l, i));
    }
}

void soundManager::StartMusic() {
    const themeSO* theme = currentTheme();
    if (!_soundBank || !theme || !theme->music) return;
    engine::audio().playMusic(musicScore(*theme->music, *_soundBank));
}

void soundManager::StopMusic() {
    engine::audio().stopMusic();
}

void soundManager::MusicFinale() {
    engine::audio().musicFinale();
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

engine::Voice soundManager::PlayEntry(const SoundSerialize& s, float pitchScale, bool loop,
                                      float pan) {
    if (!s.file) return {};
    engine::Audio& audio = engine::audio();
    const float pitch = RandomPitch(s) * pitchScale;
    const engine::Voice v = loop ? audio.loop(s.file->name, s.volume, pitch, busOf(s), pan)
                                 : audio.play(s.file->name, s.volume, pitch, busOf(s), pan);
    if (v && s.duck) audio.duckMusic(_soundBank->duckGain, _soundBank->duckHold);
    return v;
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
    if (_soundBank) audio.setMasterGain(_soundBank->masterVolume);
    audio.setBusMuted(engine::AudioBus::Effects, !soundOn);
    audio.setBusMuted(engine::AudioBus::Music, !musicOn);
}
