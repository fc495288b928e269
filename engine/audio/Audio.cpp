#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/Resampler.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.f;
constexpr std::size_t kMixChunk = 256;

float clampVolume(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.f, 4.f) : 0.f;
}
float clampPitch(float p) {
    return std::isfinite(p) ? std::clamp(p, kMinPitch, kMaxPitch) : 1.f;
}
float clampPan(float p) {
    return std::isfinite(p) ? std::clamp(p, -1.f, 1.f) : 0.f;
}

// Equal power across the field, both speakers at full gain in the middle.
void panGains(float pan, float& left, float& right) {
    const float a = (pan + 1.f) * 0.25f * static_cast<float>(M_PI);
    left = std::cos(a) * static_cast<float>(M_SQRT2);
    right = std::sin(a) * static_cast<float>(M_SQRT2);
}

std::int64_t framesOf(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * Audio::kCaptureRate));
}

// The duck glides down in about 5 ms and back up in about a quarter second.
const float kDuckAttack = std::exp(-1.f / (0.005f * Audio::kCaptureRate));
const float kDuckRelease = std::exp(-1.f / (0.08f * Audio::kCaptureRate));

void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

// Beside the mixer, not the decoder: the decoder's file keeps its macros to itself.
SoundRef silentSound(std::string name) {
    auto s = std::make_shared<SoundData>();
    s->name = std::move(name);
    return s;
}

void warnUnusableSound(const std::string& name, const std::string& problem) {
    logWarning(
        fmt::format("SOUND FILE {} CANT BE USED ({}), PLAYING SILENCE INSTEAD", name, problem));
}

Audio::Audio() : device_(std::make_unique<AudioDevice>()) {}

Audio::~Audio() = default;

void Audio::setDevice(std::unique_ptr<AudioDevice> device) {
    device_ = device ? std::move(device) : std::make_unique<AudioDevice>();
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].pcm) device_->upload(static_cast<int>(i), *sounds_[i].pcm);
    quiet_ = muted_ || device_->quiet();
    device_->setMasterGain(master_);
    for (int i = 0; i < kVoices; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound < 0 || s.waiting) continue;
        // A voice timed on the null device needs its samples now.
        if (!prepare(s.sound)) {
            end(i, false);
            continue;
        }
        device_->setPan(i, s.pan);
        device_->start(i, s.sound, slotGain(s), s.pitch, s.loop);
    }
}

void Audio::add(SoundRef sound) {
    if (!sound || has(sound->name)) return;
    Known k;
    if (sound->silent()) {
        k.failed = true;  // named when it was read
    } else if (!sound->pending()) {
        k.pcm = sound;
        k.length = {sound->rate, sound->samples.size()};
        k.timed = true;
    } else if (!needsSamples() && vorbisLength(sound->encoded, k.length)) {
        // Timed now, while the bank loads: the first play of a sound allocates nothing.
        k.timed = true;
    }
    k.sound = std::move(sound);
    sounds_.push_back(std::move(k));
    if (sounds_.back().pcm && !sounds_.back().failed)
        device_->upload(static_cast<int>(sounds_.size() - 1), *sounds_.back().pcm);
}

bool Audio::prepare(int sound) {
    Known& k = sounds_[static_cast<std::size_t>(sound)];
    if (k.failed) return false;
    if (ready(k)) return true;
    if (!needsSamples() && vorbisLength(k.sound->encoded, k.length)) {
        k.timed = true;
        return true;
    }
    std::string error;
    k.pcm = decodeSound(k.sound, error);
    if (!k.pcm) {
        k.failed = true;
        warnUnusableSound(k.sound->name, error);
        return false;
    }
    k.length = {k.pcm->rate, k.pcm->samples.size()};
    k.timed = true;
    device_->upload(sound, *k.pcm);
    return true;
}

void Audio::startWaiting() {
    for (int i = 0; i < kVoices; ++i) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound < 0) continue;
        // A voice timed without its samples, when a capture has begun since.
        if (!s.waiting && !ready(sounds_[static_cast<std::size_t>(s.sound)]) && !prepare(s.sound)) {
            end(i, false);
            continue;
        }
        if (!s.waiting) continue;
        s.waiting = false;
        if (prepare(s.sound)) {
            device_->setPan(i, s.pan);
            device_->start(i, s.sound, slotGain(s), s.pitch, s.loop);
        } else
            end(i, false);
    }
}

int Audio::find(std::string_view name) const {
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].sound->name == name) return static_cast<int>(i);
    return -1;
}

Voice Audio::play(std::string_view name, float volume, float pitch, AudioBus bus, float pan) {
    return start(name, volume, pitch, bus, false, pan);
}

Voice Audio::loop(std::string_view name, float volume, float pitch, AudioBus bus, float pan) {
    return start(name, volume, pitch, bus, true, pan);
}

Voice Audio::start(std::string_view name, float volume, float pitch, AudioBus bus, bool loop,
                   float pan, bool music, std::int64_t at) {
    const int sound = find(name);
    if (sound < 0 || sounds_[static_cast<std::size_t>(sound)].failed) return {};
    if (!loop && !music && (quiet_ || busMuted(bus))) return {};
    // The capture mixes a voice from its first frame on: its samples are needed now.
    if (capturing_ && !prepare(sound)) return {};
    // A free slot, else the oldest one-shot, else the oldest loop or music section.
    int pick = -1;
    for (int i = 0; i < kVoices && pick < 0; ++i)
        if (slots_[static_cast<std::size_t>(i)].sound < 0) pick = i;
    for (int pass = 0; pass < 2 && pick < 0; ++pass) {
        std::uint64_t oldest = UINT64_MAX;
        for (int i = 0; i < kVoices; ++i) {
            const Slot& s = slots_[static_cast<std::size_t>(i)];
            if ((pass == 1 || !(s.loop || s.music)) && s.order < oldest) {
                oldest = s.order;
                pick = i;
            }
        }
    }
    if (slots_[static_cast<std::size_t>(pick)].sound >= 0) end(pick, true);
    Slot& s = slots_[static_cast<std::size_t>(pick)];
    Known& k = sounds_[static_cast<std::size_t>(sound)];
    s.sound = sound;
    ++s.generation;
    s.order = ++started_;
    s.position = 0.0;
    s.volume = clampVolume(volume);
    s.pitch = clampPitch(pitch);
    s.pan = clampPan(pan);
    s.loop = loop;
    s.music = music;
    s.bus = bus;
    s.startFrame = std::max(at, mixedFrames_);
    s.fade = 1.f;
    s.fadeStep = 0.f;
    s.waiting = !ready(k);
    if (!s.waiting) {
        device_->setPan(pick, s.pan);
        device_->start(pick, sound, slotGain(s), s.pitch, loop);
    }
    ++k.plays;
    if (recordLimit_ > 0) {
        // Bounded: the oldest half goes when it is full, into the room reserved for it.
        if (played_.size() >= recordLimit_)
            played_.erase(played_.begin(),
                          played_.begin() + static_cast<std::ptrdiff_t>(played_.size() / 2 + 1));
        played_.push_back({k.sound.get(), clock_, s.volume, s.pitch, loop, bus, s.pan});
    }
    return {pick, s.generation};
}

void Audio::recordPlays(std::size_t limit) {
    recordLimit_ = limit;
    played_.clear();
    played_.shrink_to_fit();
    played_.reserve(limit);
}

const Audio::Slot* Audio::slotOf(Voice v) const {
    if (v.index < 0 || v.index >= kVoices) return nullptr;
    const Slot& s = slots_[static_cast<std::size_t>(v.index)];
    return s.sound >= 0 && s.generation == v.generation ? &s : nullptr;
}

void Audio::stop(Voice v) {
    if (slotOf(v)) end(v.index, true);
}

void Audio::fadeOut(Voice v, double seconds) {
    Slot* s = const_cast<Slot*>(slotOf(v));
    if (!s) return;
    if (!(seconds > 0.0)) {
        end(v.index, true);
        return;
    }
    s->fadeStep = std::max(s->fadeStep, static_cast<float>(1.0 / (seconds * kCaptureRate)));
}

void Audio::stopAll() {
    musicLoops_ = false;
    musicName_.clear();
    for (int i = 0; i < kVoices; ++i)
        if (slots_[static_cast<std::size_t>(i)].sound >= 0) end(i, true);
}

void Audio::end(int index, bool tellDevice) {
    slots_[static_cast<std::size_t>(index)].sound = -1;
    if (tellDevice) device_->stop(index);
}

bool Audio::playing(Voice v) const {
    return slotOf(v) != nullptr;
}

Voice Audio::findLoop(std::string_view name) const {
    const int sound = find(name);
    for (int i = 0; i < kVoices && sound >= 0; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound == sound && s.loop) return {i, s.generation};
    }
    return {};
}

float Audio::slotGain(const Slot& s) const {
    return quiet_ || busMuted(s.bus) ? 0.f
                                     : s.volume * s.fade * (s.bus == AudioBus::Music ? duck_ : 1.f);
}

float Audio::gain(Voice v) const {
    const Slot* s = slotOf(v);
    return s ? slotGain(*s) : 0.f;
}

void Audio::setMasterGain(float gain) {
    master_ = std::isfinite(gain) ? std::clamp(gain, 0.f, 8.f) : 1.f;
    device_->setMasterGain(master_);
}

void Audio::setMuted(bool m) {
    muted_ = m;
    applyGains();
}

void Audio::setBusMuted(AudioBus bus, bool m) {
    busMuted_[static_cast<std::size_t>(bus)] = m;
    applyGains();
}

void Audio::applyGains() {
    quiet_ = muted_ || device_->quiet();
    for (int i = 0; i < kVoices; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound >= 0) device_->setGain(i, slotGain(s));
    }
}

void Audio::update(double now) {
    if (muted_ || device_->quiet()) {
        if (!quiet_) applyGains();
    } else if (quiet_) {
        applyGains();
    }
    clock_ = std::max(clock_, now);
    startWaiting();
    const auto target = static_cast<std::int64_t>(std::llround(clock_ * kCaptureRate));
    scheduleMusic(target);
    if (target > mixedFrames_) {
        if (capturing_)
            mixCapture(target - mixedFrames_);
        else
            advanceSlots(target - mixedFrames_);
    }
    mixedFrames_ = std::max(mixedFrames_, target);
    // Sounds no voice has asked for yet are decoded ahead for a device that plays them.
    if (updates_++ == 0 || !needsSamples()) return;
    // Up to two a frame, and no more once a second of sound is decoded: a long music section
    // takes a frame of its own.
    std::size_t samples = 0;
    for (int n = 0; n < kDecodesPerUpdate && samples < static_cast<std::size_t>(kCaptureRate) &&
                    nextDecode_ < sounds_.size();
         ++nextDecode_) {
        const Known& k = sounds_[nextDecode_];
        if (k.pcm || k.failed) continue;
        if (prepare(static_cast<int>(nextDecode_))) samples += k.pcm->samples.size();
        ++n;
    }
}

float Audio::duckTarget(std::int64_t frame) const {
    return frame < duckUntil_ ? duckGain_ : 1.f;
}

void Audio::duckMusic(float gain, double hold) {
    if (!std::isfinite(gain) || !std::isfinite(hold)) return;
    gain = std::clamp(gain, 0.f, 1.f);
    const std::int64_t until = mixedFrames_ + framesOf(std::clamp(hold, 0.0, 10.0));
    duckGain_ = mixedFrames_ < duckUntil_ ? std::min(duckGain_, gain) : gain;
    duckUntil_ = std::max(duckUntil_, until);
}

// Timing alone (the null device) or a device that plays the voices itself: positions advance,
// fades and the duck move on, and the device hears of the gains that changed.
void Audio::advanceSlots(std::int64_t frames) {
    const std::int64_t from = mixedFrames_, to = mixedFrames_ + frames;
    const float target = duckTarget(from);
    const float before = duck_;
    duck_ = target + (duck_ - target) * std::pow(target < duck_ ? kDuckAttack : kDuckRelease,
                                                 static_cast<float>(frames));
    if (std::abs(duck_ - target) < 1e-4f) duck_ = target;
    for (int i = 0; i < kVoices; ++i) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound < 0) continue;
        const std::int64_t begin = std::max(from, s.startFrame);
        if (begin >= to) continue;
        const auto n = static_cast<double>(to - begin);
        const SoundLength& d = sounds_[static_cast<std::size_t>(s.sound)].length;
        const double len = static_cast<double>(d.samples);
        s.position += n * s.pitch * d.rate / static_cast<double>(kCaptureRate);
        if (s.fadeStep > 0.f) {
            s.fade -= s.fadeStep * static_cast<float>(n);
            if (s.fade <= 0.f) {
                end(i, true);
                continue;
            }
            device_->setGain(i, slotGain(s));
        } else if (s.bus == AudioBus::Music && duck_ != before) {
            device_->setGain(i, slotGain(s));
        }
        if (s.position < len) continue;
        if (s.loop)
            s.position = std::fmod(s.position, len);
        else
            end(i, false);  // the device's copy ends on its own
    }
}

// The software mix: every voice resampled to the output rate, panned, the music ducked, and the
// master through the limiter into 16-bit stereo.
void Audio::mixCapture(std::int64_t frames) {
    std::array<float, 2 * kMixChunk> mix{};
    std::array<float, kMixChunk> duck{};
    std::int64_t at = mixedFrames_;
    while (frames > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(frames, kMixChunk));
        for (std::size_t k = 0; k < n; ++k) {
            const float target = duckTarget(at + static_cast<std::int64_t>(k));
            duck_ = target + (duck_ - target) * (target < duck_ ? kDuckAttack : kDuckRelease);
            duck[k] = duck_;
        }
        std::fill(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(2 * n), 0.f);
        for (int i = 0; i < kVoices; ++i) {
            Slot& s = slots_[static_cast<std::size_t>(i)];
            if (s.sound < 0 || s.startFrame >= at + static_cast<std::int64_t>(n)) continue;
            const SoundData& d = *sounds_[static_cast<std::size_t>(s.sound)].pcm;
            const std::size_t count = d.samples.size();
            const double len = static_cast<double>(count);
            const double step = s.pitch * d.rate / static_cast<double>(kCaptureRate);
            const float base = (quiet_ || busMuted(s.bus) ? 0.f : s.volume) / 32768.f;
            float pl = 1.f, pr = 1.f;
            panGains(s.pan, pl, pr);
            for (auto k = static_cast<std::size_t>(std::max<std::int64_t>(0, s.startFrame - at));
                 k < n; ++k) {
                if (s.position >= len) {
                    if (!s.loop) {
                        end(i, false);
                        break;
                    }
                    s.position = std::fmod(s.position, len);
                }
                // At the output's own rate a sound is copied; else read through the filter.
                const auto whole = static_cast<std::size_t>(s.position);
                const float v =
                    step == 1.0 && static_cast<double>(whole) == s.position
                        ? static_cast<float>(d.samples[whole])
                        : Resampler::at(d.samples.data(), count, s.position, step, s.loop);
                const float g = base * s.fade * (s.bus == AudioBus::Music ? duck[k] : 1.f);
                mix[2 * k] += v * g * pl;
                mix[2 * k + 1] += v * g * pr;
                s.position += step;
                if (s.fadeStep > 0.f && (s.fade -= s.fadeStep) <= 0.f) {
                    end(i, false);
                    break;
                }
            }
        }
        for (std::size_t k = 0; k < n; ++k) {
            float l = mix[2 * k] * master_, r = mix[2 * k + 1] * master_;
            limiter_.process(l, r);
            capture_.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(l, -1.f, 1.f) * 32767.f)));
            capture_.push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(r, -1.f, 1.f) * 32767.f)));
        }
        at += static_cast<std::int64_t>(n);
        frames -= static_cast<std::int64_t>(n);
    }
}

// Sections start on the sample their predecessor's length ends at; on a device that plays
// them, one that starts a little before this update's end is started that far in.
void Audio::scheduleMusic(std::int64_t until) {
    if (!musicLoops_) return;
    for (std::size_t l = 0; l < score_.layers.size(); ++l) {
        const MusicLayer& layer = score_.layers[l];
        if (layer.order.empty()) continue;
        while (layerNext_[l] < until) {
            const int pick = layer.order[layerStep_[l]++ % layer.order.size()];
            if (pick < 0 || static_cast<std::size_t>(pick) >= layer.sections.size()) continue;
            const MusicPart& part = layer.sections[static_cast<std::size_t>(pick)];
            const std::int64_t at = layerNext_[l];
            layerNext_[l] += std::max<std::int64_t>(framesOf(part.length), kMixChunk);
            const Voice v = startPart(part, at);
            const Slot* s = slotOf(v);
            if (!s || s->waiting || capturing_ || until - at <= 0) continue;
            device_->seek(v.index, static_cast<double>(until - at) / kCaptureRate * s->pitch);
        }
    }
}

Voice Audio::startPart(const MusicPart& part, std::int64_t at) {
    if (part.sound.empty()) return {};
    return start(part.sound, part.volume, 1.f, AudioBus::Music, false, part.pan, true, at);
}

void Audio::fadeMusic(double seconds) {
    for (int i = 0; i < kVoices; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound >= 0 && s.music) fadeOut({i, s.generation}, seconds);
    }
}

void Audio::playMusic(const MusicScore& score) {
    if (musicLoops_ && musicName_ == score.name) return;
    fadeMusic(0.15);
    score_ = score;
    musicName_ = score.name;
    musicLoops_ = true;
    std::int64_t layersAt = mixedFrames_;
    if (!score_.intro.sound.empty()) {
        startPart(score_.intro, mixedFrames_);
        layersAt += std::max<std::int64_t>(framesOf(score_.intro.length), 0);
    }
    layerNext_.assign(score_.layers.size(), layersAt);
    layerStep_.assign(score_.layers.size(), 0);
}

void Audio::musicFinale() {
    if (!musicLoops_) return;
    fadeMusic(0.1);
    musicLoops_ = false;
    startPart(score_.finale, mixedFrames_);
}

void Audio::stopMusic(double fadeSeconds) {
    fadeMusic(fadeSeconds);
    musicLoops_ = false;
    musicName_.clear();
}

int Audio::playCount(std::string_view name) const {
    const int sound = find(name);
    return sound < 0 ? 0 : sounds_[static_cast<std::size_t>(sound)].plays;
}

void Audio::startCapture(double reserveSeconds) {
    capturing_ = true;
    capture_.clear();
    if (reserveSeconds > 0.0)
        capture_.reserve(2 * (static_cast<std::size_t>(reserveSeconds * kCaptureRate) + kMixChunk));
}

bool Audio::writeCapture(const std::string& path, std::string* error) const {
    const auto bytes = static_cast<std::uint32_t>(capture_.size() * 2);
    std::string out;
    out.reserve(44 + bytes);
    out += "RIFF";
    putLe(out, 36 + bytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 2, 2);  // stereo
    putLe(out, kCaptureRate, 4);
    putLe(out, kCaptureRate * 4, 4);
    putLe(out, 4, 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, bytes, 4);
    for (std::int16_t v : capture_) putLe(out, static_cast<std::uint16_t>(v), 2);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (f.flush()) return true;
    if (error) *error = "cannot write " + path;
    return false;
}

}  // namespace engine
