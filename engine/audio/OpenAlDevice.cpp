// The platform's sound output through OpenAL: one source per mixer voice and one buffer per
// sound, filled once when the sound is added. Voices are placed left to right by their pan, so
// the output is stereo. In the browser the same calls run on Web Audio,
// which stays suspended until the page's first tap and is suspended again while it is hidden.
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Sound.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
// Browsers start a page's audio suspended: it may only resume inside a tap or key handler. The
// page goes quiet while hidden (another tab, a locked phone) and resumes once shown.
EM_JS(void, web_audio_listen, (), {
    if (Module.stackrunAudioListening || typeof AL === "undefined" || !AL.currentCtx) return;
    Module.stackrunAudioListening = true;
    var ctx = AL.currentCtx.audioCtx;
    Module.stackrunAudioContext = ctx;
    var hidden = function() { return document.visibilityState === "hidden"; };
    Module.stackrunPageHidden = hidden;
    // A limiter between the mix and the speakers, as the software mix has: a loud moment is
    // held under -1.5 dBFS rather than clipped.
    var master = AL.currentCtx.gain;
    if (ctx.createDynamicsCompressor && master) {
        var limiter = ctx.createDynamicsCompressor();
        limiter.threshold.value = -1.5;
        limiter.knee.value = 0;
        limiter.ratio.value = 20;
        limiter.attack.value = 0.001;
        limiter.release.value = 0.12;
        master.disconnect();
        master.connect(limiter);
        limiter.connect(ctx.destination);
    }
    // For the browser test: the output has two channels and voices reach it through panners.
    var al = AL.currentCtx;
    Module.stackrunAudioStereo = function() {
        return ctx.destination.channelCount >= 2 &&
               Object.values(al.sources).some(function(s) { return s && s.panner; });
    };
    var resume = function() {
        if (!hidden() && ctx.state !== "running" && ctx.state !== "closed") ctx.resume().catch(function() {});
    };
    ["touchend", "pointerup", "mousedown", "keydown", "click"].forEach(function(t) {
        document.addEventListener(t, resume, true);
    });
    document.addEventListener("visibilitychange", function() {
        if (hidden()) ctx.suspend().catch(function() {});
        else if (navigator.userActivation ? navigator.userActivation.hasBeenActive : true) resume();
    });
});

EM_JS(int, web_audio_quiet, (), {
    var ctx = Module.stackrunAudioContext;
    return (!ctx || ctx.state !== "running" || Module.stackrunPageHidden()) ? 1 : 0;
});
// clang-format on
#endif

namespace engine {
namespace {

class OpenAlDevice : public AudioDevice {
public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        sources_.resize(Audio::kVoices);
        alGenSources(Audio::kVoices, sources_.data());
        if (alGetError() != AL_NO_ERROR) sources_.clear();
#ifdef __EMSCRIPTEN__
        web_audio_listen();
#endif
    }

    ~OpenAlDevice() override {
        if (!sources_.empty()) {
            for (ALuint s : sources_) alSourceStop(s);
            alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        }
        if (!buffers_.empty())
            alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    bool usable() const {
        return !sources_.empty();
    }

    std::string name() const override {
        const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        return n ? n : "OpenAL";
    }
    bool wantsSamples() const override {
        return true;
    }

    void upload(int sound, const SoundData& data) override {
        if (sound >= static_cast<int>(buffers_.size()))
            buffers_.resize(static_cast<std::size_t>(sound) + 1, 0);
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, data.samples.data(),
                     static_cast<ALsizei>(data.samples.size() * sizeof(data.samples[0])),
                     data.rate);
        buffers_[static_cast<std::size_t>(sound)] = b;
    }

    void start(int voice, int sound, float gain, float pitch, bool loop) override {
        const ALuint s = source(voice);
        if (!s || sound >= static_cast<int>(buffers_.size())) return;
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<std::size_t>(sound)]));
        alSourcef(s, AL_GAIN, gain);
        alSourcef(s, AL_PITCH, pitch);
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcePlay(s);
    }

    // Every voice one unit from the listener, on a half circle in front: the pan is its side.
    void setPan(int voice, float pan) override {
        if (const ALuint s = source(voice)) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, pan, 0.f, -std::sqrt(std::max(0.f, 1.f - pan * pan)));
        }
    }

    void setMasterGain(float gain) override {
        alListenerf(AL_GAIN, gain);
    }

    void seek(int voice, double seconds) override {
        if (const ALuint s = source(voice))
            alSourcef(s, AL_SEC_OFFSET, static_cast<float>(seconds));
    }

    void setGain(int voice, float gain) override {
        if (const ALuint s = source(voice)) alSourcef(s, AL_GAIN, gain);
    }

    void stop(int voice) override {
        if (const ALuint s = source(voice)) alSourceStop(s);
    }

    bool quiet() override {
#ifdef __EMSCRIPTEN__
        return web_audio_quiet() != 0;
#else
        return false;
#endif
    }

private:
    ALuint source(int voice) const {
        return voice >= 0 && voice < static_cast<int>(sources_.size())
                   ? sources_[static_cast<std::size_t>(voice)]
                   : 0;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<ALuint> sources_;
    std::vector<ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioDevice> openAudioDevice(const std::string& deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) return nullptr;
#ifdef __EMSCRIPTEN__
    const ALCint* attributes = nullptr;  // the page adds its own limiter (web_audio_listen)
#else
    // OpenAL Soft's own limiter on its output: the voices' sum never clips.
    const ALCint limited[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    const ALCint* attributes =
        alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") ? limited : nullptr;
#endif
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    auto d = std::make_unique<OpenAlDevice>(device, context);
    if (!d->usable()) return nullptr;
    return d;
}

}  // namespace engine
