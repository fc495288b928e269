#pragma once
// Where the mixer's voices are heard. The base class is the null device: it plays nothing, so
// headless runs, tests and machines without sound hardware run the same game silently. The mixer
// keeps the voices and their timing itself; a device only mirrors them.
#include <memory>
#include <string>

namespace engine {

struct SoundData;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string name() const { return "null"; }
    // Whether it plays samples: the null device hears nothing, so the mixer decodes no sound for
    // it and keeps its voices' timing from each sound's length alone.
    virtual bool wantsSamples() const { return false; }
    // Called once per sound the mixer learns, with its index.
    virtual void upload(int /*sound*/, const SoundData& /*data*/) {}
    virtual void start(int /*voice*/, int /*sound*/, float /*gain*/, float /*pitch*/,
                       bool /*loop*/) {}
    virtual void setGain(int /*voice*/, float /*gain*/) {}
    // The gain of everything it plays.
    virtual void setMasterGain(float /*gain*/) {}
    // Where the voice sits, -1 left to 1 right; told before it starts.
    virtual void setPan(int /*voice*/, float /*pan*/) {}
    // A voice that should have started a moment ago plays on from `seconds` into its sound.
    virtual void seek(int /*voice*/, double /*seconds*/) {}
    virtual void stop(int /*voice*/) {}
    // True while nothing can be heard: a browser before its first tap, a hidden page.
    virtual bool quiet() { return false; }
};

// The platform's sound output (OpenAL), or null when there is none: no library, no device, a
// device that will not open. deviceName empty: the default device.
std::unique_ptr<AudioDevice> openAudioDevice(const std::string& deviceName = {});

}  // namespace engine
