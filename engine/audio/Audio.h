#pragma once
// The engine's small mixer: sounds by name, played once or looped with a volume, a pitch and a
// place between the left and right speakers, on two buses (effects and music) that can be muted
// apart, and a mute of everything. It strings a score's music sections together on the sample,
// and lowers the music for a moment under an effect that asks for it. Each sound's plays are
// counted; where a test or a tool asks, each play is also recorded (sound, time, volume, pitch)
// up to a bound. The mixer keeps time itself, so a voice ends on the same frame with every
// device; startCapture() mixes the voices in software into 16-bit stereo samples (band-limited
// resampling, a peak limiter on the master), the same bytes for the same run.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/Sound.h"

namespace engine {

enum class AudioBus { Effects = 0, Music = 1 };

// A playing voice; stale once it has ended or was stopped (its slot may be reused).
struct Voice {
    int index = -1;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index >= 0; }
};

struct PlayRecord {
    const SoundData* sound = nullptr;
    double time = 0.0;  // the mixer's clock (real time since start)
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    float pan = 0.f;
    const std::string& name() const { return sound->name; }
};

// A section of music: a sound, how loud, where it sits, and how long it lasts before the next
// section starts (its file may ring on past that, under the next one).
struct MusicPart {
    std::string sound;
    float volume = 1.f;
    float pan = 0.f;
    double length = 0.0;  // seconds
};

// One line of a score: its sections played back to back in `order` (indices into `sections`),
// then the order again.
struct MusicLayer {
    std::vector<MusicPart> sections;
    std::vector<int> order;
};

// A theme's music: the intro, then every layer together from the intro's end, until the finale
// cue (or a stop) ends it.
struct MusicScore {
    std::string name;
    MusicPart intro;
    std::vector<MusicLayer> layers;
    MusicPart finale;
};

class Audio {
public:
    static constexpr int kVoices = 32;
    static constexpr int kCaptureRate = 44100;

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Null: the null device. Every known sound is handed over, and the voices that play carry
    // over, each from its start on the new device (the mixer keeps their timing).
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }

    // Known by its name from now on; adding a known name again keeps the first. A sound not yet
    // decoded is decoded by update(): at once when a voice plays it, else a few each frame from
    // the second update on (so the first frame decodes nothing, and later plays find it ready).
    // One that does not decode logs its fault once and stays silent. The null device decodes
    // nothing: a voice reads its sound's length from the file (a file that does not say it is
    // decoded after all).
    void add(SoundRef sound);
    bool has(std::string_view name) const { return find(name) >= 0; }

    // A one-shot on a muted bus, or while everything is muted, is dropped (not heard, not
    // recorded). A loop always starts, silent until its bus is heard again. An unknown name is
    // dropped too. Pitch is a rate factor, 1 as recorded.
    // Pan runs from -1 (left) to 1 (right).
    Voice play(std::string_view name, float volume = 1.f, float pitch = 1.f,
               AudioBus bus = AudioBus::Effects, float pan = 0.f);
    Voice loop(std::string_view name, float volume = 1.f, float pitch = 1.f,
               AudioBus bus = AudioBus::Effects, float pan = 0.f);
    void stop(Voice v);
    // Down to silence over `seconds`, then stopped: no click.
    void fadeOut(Voice v, double seconds);
    void stopAll();
    bool playing(Voice v) const;
    // The live loop of this sound, if one plays.
    Voice findLoop(std::string_view name) const;
    // What the voice is heard at now (0 when muted).
    float gain(Voice v) const;

    // The whole mix's gain, ahead of the master's limiter.
    void setMasterGain(float gain);
    float masterGain() const { return master_; }

    void setMuted(bool m);
    bool muted() const { return muted_; }
    void setBusMuted(AudioBus bus, bool m);
    bool busMuted(AudioBus bus) const { return busMuted_[static_cast<std::size_t>(bus)]; }
    // Muted, or the device cannot be heard now.
    bool quiet() const { return quiet_; }

    // Once per frame with the real time since start: voices advance to it (and are mixed into
    // the capture), and plays made from now on are recorded at this time.
    void update(double now);
    double clock() const { return clock_; }

    // The score's intro from now, then its layers; a score of the same name that plays already
    // goes on. Another score plays in its place after a short fade.
    void playMusic(const MusicScore& score);
    // The loops fade out and the score's finale cue plays; after it the music is done.
    void musicFinale();
    void stopMusic(double fadeSeconds = 0.15);
    // The name of the score that plays (its loops or its finale), else empty.
    const std::string& music() const { return musicName_; }
    // The music bus at `gain` (0.5 is about 6 dB down) for `hold` seconds from now, gliding
    // down in a few milliseconds and back up in a quarter second.
    void duckMusic(float gain, double hold);
    // The music bus's duck gain now (1 when not ducked).
    float musicDuck() const { return duck_; }

    // Plays of a sound since start; counted whatever is recorded.
    int playCount(std::string_view name) const;
    // Plays are recorded only from here on, the latest `limit` of them (older ones are dropped
    // a batch at a time); 0 records none.
    void recordPlays(std::size_t limit);
    const std::vector<PlayRecord>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

    // Software mix of everything heard from now on, at kCaptureRate.
    void startCapture(double reserveSeconds = 0.0);
    bool capturing() const { return capturing_; }
    const std::vector<std::int16_t>& captured() const { return capture_; }
    // Interleaved left and right.
    // The capture as a 16-bit stereo WAV file.
    bool writeCapture(const std::string& path, std::string* error = nullptr) const;

private:
    struct Slot {
        int sound = -1;  // -1: free
        std::uint32_t generation = 0;
        std::uint64_t order = 0;  // start order, for stealing the oldest
        double position = 0.0;    // in source samples
        float volume = 1.f;
        float pitch = 1.f;
        float pan = 0.f;
        bool loop = false;
        bool music = false;  // a score's section: kept like a loop
        AudioBus bus = AudioBus::Effects;
        bool waiting = false;  // its sound is not decoded yet: the device starts it once it is
        std::int64_t startFrame = 0;  // the output frame its first sample plays at
        float fade = 1.f;             // 1, or falling to 0 by fadeStep a frame, then it ends
        float fadeStep = 0.f;
    };
    struct Known {
        SoundRef sound;      // as added (named, maybe not decoded)
        SoundRef pcm;        // its samples; null until decoded
        SoundLength length;  // known once decoded, or read from the file for the null device
        bool timed = false;
        bool failed = false;
        int plays = 0;
    };
    static constexpr int kDecodesPerUpdate = 2;

    // A device that plays them, or the capture, needs the samples; else the length will do.
    bool needsSamples() const { return capturing_ || device_->wantsSamples(); }
    bool ready(const Known& k) const { return k.pcm || (k.timed && !needsSamples()); }
    bool prepare(int sound);
    void startWaiting();
    int find(std::string_view name) const;
    Voice start(std::string_view name, float volume, float pitch, AudioBus bus, bool loop,
                float pan = 0.f, bool music = false, std::int64_t at = -1);
    void scheduleMusic(std::int64_t until);
    Voice startPart(const MusicPart& part, std::int64_t at);
    void fadeMusic(double seconds);
    float duckTarget(std::int64_t frame) const;
    void mixCapture(std::int64_t frames);
    const Slot* slotOf(Voice v) const;
    float slotGain(const Slot& s) const;
    void applyGains();
    void advanceSlots(std::int64_t frames);
    void end(int index, bool tellDevice);

    std::unique_ptr<AudioDevice> device_;
    std::vector<Known> sounds_;
    int updates_ = 0;
    std::size_t nextDecode_ = 0;  // sounds before it are decoded (or failed)
    std::array<Slot, kVoices> slots_{};
    std::uint64_t started_ = 0;
    bool muted_ = false;
    std::array<bool, 2> busMuted_{};
    bool quiet_ = false;
    double clock_ = 0.0;
    std::int64_t mixedFrames_ = 0;  // output frames up to the clock
    std::vector<PlayRecord> played_;
    std::size_t recordLimit_ = 0;
    bool capturing_ = false;
    std::vector<std::int16_t> capture_;
    Limiter limiter_;

    // The score that plays: the frame each layer's next section starts at and where it is in
    // its order.
    MusicScore score_;
    std::string musicName_;
    bool musicLoops_ = false;
    std::vector<std::int64_t> layerNext_;
    std::vector<std::size_t> layerStep_;
    float master_ = 1.f;
    float duck_ = 1.f;
    float duckGain_ = 1.f;
    std::int64_t duckUntil_ = 0;
};

}  // namespace engine
