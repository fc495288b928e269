#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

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

void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

Audio::Audio() : device_(std::make_unique<AudioDevice>()) {
    played_.reserve(1024);
}

Audio::~Audio() = default;

void Audio::setDevice(std::unique_ptr<AudioDevice> device) {
    device_ = device ? std::move(device) : std::make_unique<AudioDevice>();
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].pcm) device_->upload(static_cast<int>(i), *sounds_[i].pcm);
    quiet_ = muted_ || device_->quiet();
    for (int i = 0; i < kVoices; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound < 0 || s.waiting) continue;
        // A voice timed on the null device needs its samples now.
        if (!prepare(s.sound)) {
            end(i, false);
            continue;
        }
        device_->start(i, s.sound, slotGain(s), s.pitch, s.loop);
    }
}

void Audio::add(SoundRef sound) {
    if (!sound || has(sound->name)) return;
    Known k;
    if (!sound->pending()) {
        k.pcm = sound;
        k.length = {sound->rate, sound->samples.size()};
        k.timed = true;
    }
    k.sound = std::move(sound);
    sounds_.push_back(std::move(k));
    if (sounds_.back().pcm)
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
        logError(fmt::format("{}: {}", k.sound->name, error));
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
        if (prepare(s.sound))
            device_->start(i, s.sound, slotGain(s), s.pitch, s.loop);
        else
            end(i, false);
    }
}

int Audio::find(std::string_view name) const {
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        if (sounds_[i].sound->name == name) return static_cast<int>(i);
    return -1;
}

Voice Audio::play(std::string_view name, float volume, float pitch, AudioBus bus) {
    return start(name, volume, pitch, bus, false);
}

Voice Audio::loop(std::string_view name, float volume, float pitch, AudioBus bus) {
    return start(name, volume, pitch, bus, true);
}

Voice Audio::start(std::string_view name, float volume, float pitch, AudioBus bus, bool loop) {
    const int sound = find(name);
    if (sound < 0 || sounds_[static_cast<std::size_t>(sound)].failed) return {};
    if (!loop && (quiet_ || busMuted(bus))) return {};
    // A free slot, else the oldest one-shot, else the oldest loop.
    int pick = -1;
    for (int i = 0; i < kVoices && pick < 0; ++i)
        if (slots_[static_cast<std::size_t>(i)].sound < 0) pick = i;
    for (int pass = 0; pass < 2 && pick < 0; ++pass) {
        std::uint64_t oldest = UINT64_MAX;
        for (int i = 0; i < kVoices; ++i) {
            const Slot& s = slots_[static_cast<std::size_t>(i)];
            if ((pass == 1 || !s.loop) && s.order < oldest) {
                oldest = s.order;
                pick = i;
            }
        }
    }
    if (slots_[static_cast<std::size_t>(pick)].sound >= 0) end(pick, true);
    Slot& s = slots_[static_cast<std::size_t>(pick)];
    s.sound = sound;
    ++s.generation;
    s.order = ++started_;
    s.position = 0.0;
    s.volume = clampVolume(volume);
    s.pitch = clampPitch(pitch);
    s.loop = loop;
    s.bus = bus;
    s.waiting = !ready(sounds_[static_cast<std::size_t>(sound)]);
    if (!s.waiting) device_->start(pick, sound, slotGain(s), s.pitch, loop);
    played_.push_back({sounds_[static_cast<std::size_t>(sound)].sound.get(), clock_, s.volume,
                       s.pitch, loop, bus});
    return {pick, s.generation};
}

const Audio::Slot* Audio::slotOf(Voice v) const {
    if (v.index < 0 || v.index >= kVoices) return nullptr;
    const Slot& s = slots_[static_cast<std::size_t>(v.index)];
    return s.sound >= 0 && s.generation == v.generation ? &s : nullptr;
}

void Audio::stop(Voice v) {
    if (slotOf(v)) end(v.index, true);
}

void Audio::stopAll() {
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
    return quiet_ || busMuted(s.bus) ? 0.f : s.volume;
}

float Audio::gain(Voice v) const {
    const Slot* s = slotOf(v);
    return s ? slotGain(*s) : 0.f;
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
    if (target > mixedFrames_) advanceSlots(target - mixedFrames_);
    mixedFrames_ = std::max(mixedFrames_, target);
    // Sounds no voice has asked for yet are decoded ahead for a device that plays them.
    if (updates_++ == 0 || !needsSamples()) return;
    for (int n = 0; n < kDecodesPerUpdate && nextDecode_ < sounds_.size(); ++nextDecode_) {
        const Known& k = sounds_[nextDecode_];
        if (k.pcm || k.failed) continue;
        prepare(static_cast<int>(nextDecode_));
        ++n;
    }
}

void Audio::advanceSlots(std::int64_t frames) {
    if (capturing_) {
        std::array<float, kMixChunk> mix{};
        while (frames > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::int64_t>(frames, kMixChunk));
            std::fill(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(n), 0.f);
            for (int i = 0; i < kVoices; ++i) {
                Slot& s = slots_[static_cast<std::size_t>(i)];
                if (s.sound < 0) continue;
                const SoundData& d = *sounds_[static_cast<std::size_t>(s.sound)].pcm;
                const double len = static_cast<double>(d.samples.size());
                const double step = s.pitch * d.rate / static_cast<double>(kCaptureRate);
                const float g = slotGain(s) / 32768.f;
                for (std::size_t k = 0; k < n; ++k) {
                    if (s.position >= len) {
                        if (!s.loop) {
                            end(i, false);
                            break;
                        }
                        s.position = std::fmod(s.position, len);
                    }
                    // Linear between neighbours; a loop wraps to its start.
                    const auto a = static_cast<std::size_t>(s.position);
                    const std::size_t b = a + 1 < d.samples.size() ? a + 1 : (s.loop ? 0 : a);
                    const float t = static_cast<float>(s.position - static_cast<double>(a));
                    mix[k] +=
                        g * (d.samples[a] + t * static_cast<float>(d.samples[b] - d.samples[a]));
                    s.position += step;
                }
            }
            for (std::size_t k = 0; k < n; ++k)
                capture_.push_back(static_cast<std::int16_t>(
                    std::lround(std::clamp(mix[k], -1.f, 1.f) * 32767.f)));
            frames -= static_cast<std::int64_t>(n);
        }
        return;
    }
    for (int i = 0; i < kVoices; ++i) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.sound < 0) continue;
        const SoundLength& d = sounds_[static_cast<std::size_t>(s.sound)].length;
        const double len = static_cast<double>(d.samples);
        s.position +=
            static_cast<double>(frames) * s.pitch * d.rate / static_cast<double>(kCaptureRate);
        if (s.position < len) continue;
        if (s.loop)
            s.position = std::fmod(s.position, len);
        else
            end(i, false);  // the device's copy ends on its own
    }
}

int Audio::playCount(std::string_view name) const {
    return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const PlayRecord& r) {
        return r.sound->name == name;
    }));
}

void Audio::startCapture(double reserveSeconds) {
    capturing_ = true;
    capture_.clear();
    if (reserveSeconds > 0.0)
        capture_.reserve(static_cast<std::size_t>(reserveSeconds * kCaptureRate) + kMixChunk);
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
    putLe(out, 1, 2);  // mono
    putLe(out, kCaptureRate, 4);
    putLe(out, kCaptureRate * 2, 4);
    putLe(out, 2, 2);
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
