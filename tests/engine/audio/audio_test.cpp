#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

using namespace engine;

namespace {

// A tone of `seconds` at 22050 Hz, never silent, so the mix shows where it sounds.
SoundRef tone(const std::string& name, double seconds) {
    auto s = std::make_shared<SoundData>();
    s->name = name;
    s->rate = 22050;
    s->samples.resize(static_cast<std::size_t>(seconds * s->rate));
    for (std::size_t i = 0; i < s->samples.size(); ++i)
        s->samples[i] = (i % 20) < 10 ? 8000 : -8000;
    return s;
}

// Frames of 1/60 s from the mixer's current clock.
void run(Audio& a, int frames) {
    for (int i = 0; i < frames; ++i) a.update(a.clock() + 1.0 / 60);
}

struct AudioTest : ::testing::Test {
    Audio audio;
    void SetUp() override {
        audio.recordPlays(64);
        audio.add(tone("tick", 0.1));
        audio.add(tone("hum", 0.25));
    }
};

TEST_F(AudioTest, PlaysAreRecordedWithTimeVolumeAndPitchAndEndWithTheirSound) {
    run(audio, 6);
    const Voice v = audio.play("tick", 0.5f, 1.5f);
    ASSERT_TRUE(audio.playing(v));
    ASSERT_EQ(audio.played().size(), 1u);
    const PlayRecord& r = audio.played()[0];
    EXPECT_EQ(r.name(), "tick");
    EXPECT_NEAR(r.time, 0.1, 1e-9);
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_FALSE(r.loop);
    // 0.1 s at 1.5 times the rate lasts 0.0667 s: gone after the fourth frame, not the third.
    run(audio, 3);
    EXPECT_TRUE(audio.playing(v));
    run(audio, 2);
    EXPECT_FALSE(audio.playing(v));
    EXPECT_FALSE(audio.play("no such sound"));
    EXPECT_EQ(audio.playCount("tick"), 1);
}

TEST_F(AudioTest, LoopsRunUntilStoppedAndAreFoundByName) {
    const Voice loop = audio.loop("hum");
    run(audio, 120);
    EXPECT_TRUE(audio.playing(loop));
    EXPECT_EQ(audio.findLoop("hum").index, loop.index);
    EXPECT_FALSE(audio.findLoop("tick"));
    audio.stop(loop);
    EXPECT_FALSE(audio.playing(loop));
    EXPECT_FALSE(audio.findLoop("hum"));
    audio.stop(loop);  // a stale voice is harmless
}

TEST_F(AudioTest, MutedBusDropsOneShotsAndSilencesLoopsUntilHeardAgain) {
    audio.setBusMuted(AudioBus::Music, true);
    const Voice music = audio.loop("hum", 0.4f, 1.f, AudioBus::Music);
    EXPECT_TRUE(audio.playing(music));
    EXPECT_EQ(audio.gain(music), 0.f);
    EXPECT_FALSE(audio.play("tick", 1.f, 1.f, AudioBus::Music));
    EXPECT_TRUE(audio.play("tick"));  // the other bus is heard
    audio.setBusMuted(AudioBus::Music, false);
    EXPECT_FLOAT_EQ(audio.gain(music), 0.4f);

    audio.setMuted(true);
    EXPECT_EQ(audio.gain(music), 0.f);
    EXPECT_FALSE(audio.play("tick"));
    EXPECT_EQ(audio.playCount("tick"), 1);
    audio.setMuted(false);
    EXPECT_FLOAT_EQ(audio.gain(music), 0.4f);
}

TEST_F(AudioTest, AFullMixerTakesTheOldestOneShotAndKeepsLoops) {
    const Voice loop = audio.loop("hum");
    const Voice first = audio.play("tick");
    for (int i = 0; i < Audio::kVoices - 2; ++i) audio.play("tick");
    const Voice extra = audio.play("tick");
    EXPECT_TRUE(audio.playing(extra));
    EXPECT_FALSE(audio.playing(first));
    EXPECT_TRUE(audio.playing(loop));
}

TEST_F(AudioTest, CaptureIsTheSameForTheSameRunAndFollowsPitchAndMute) {
    auto render = [](float pitch, bool muted) {
        Audio a;
        a.add(tone("tick", 0.1));
        a.startCapture(1.0);
        a.setMuted(muted);
        a.play("tick", 1.f, pitch);
        for (int i = 0; i < 30; ++i) a.update((i + 1) / 60.0);
        return a.captured();
    };
    const auto once = render(1.f, false);
    EXPECT_EQ(once, render(1.f, false));
    ASSERT_EQ(once.size(), static_cast<std::size_t>(Audio::kCaptureRate))
        << "half a second, stereo";
    auto lastSound = [](const std::vector<std::int16_t>& c) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i] != 0) last = i / 2;
        return static_cast<double>(last) / Audio::kCaptureRate;
    };
    EXPECT_NEAR(lastSound(once), 0.1, 0.002);
    EXPECT_NEAR(lastSound(render(2.f, false)), 0.05, 0.002);
    EXPECT_EQ(lastSound(render(1.f, true)), 0.0);
}

TEST_F(AudioTest, CaptureIsWrittenAsAWaveFile) {
    audio.startCapture();
    audio.play("tick");
    run(audio, 6);
    const std::string path = ::testing::TempDir() + "audio_capture.wav";
    ASSERT_TRUE(audio.writeCapture(path));
    std::ifstream f(path, std::ios::binary);
    std::string head(44, '\0');
    f.read(head.data(), 44);
    EXPECT_EQ(head.substr(0, 4), "RIFF");
    EXPECT_EQ(head.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(std::filesystem::file_size(path), 44 + audio.captured().size() * 2);
    EXPECT_FALSE(audio.writeCapture("/no/such/dir/x.wav"));
}

TEST(AudioDeviceTest, ADeviceThatCannotOpenLeavesTheNullDeviceAndPlayGoesOn) {
    EXPECT_EQ(openAudioDevice("stackrun: no such device"), nullptr);
    Audio audio;
    audio.setDevice(openAudioDevice("stackrun: no such device"));
    EXPECT_EQ(audio.device().name(), "null");
    audio.add(tone("tick", 0.1));
    EXPECT_TRUE(audio.play("tick"));
    run(audio, 10);
    EXPECT_EQ(audio.playCount("tick"), 1);
}

// Sounds read from content are decoded by the mixer, never at start-up: a voice's sound in the
// next update, the others two an update from the second update on. The device hears of each once
// it has samples, and a voice starts on it only then.
struct RecordingDevice : AudioDevice {
    std::vector<std::string>* events;
    explicit RecordingDevice(std::vector<std::string>* e) : events(e) {}
    bool wantsSamples() const override { return true; }
    void upload(int sound, const SoundData& d) override {
        events->push_back("upload " + std::to_string(sound) + " " +
                          std::to_string(d.samples.size()));
    }
    void start(int voice, int sound, float, float, bool loop) override {
        events->push_back("start " + std::to_string(voice) + " " + std::to_string(sound) +
                          (loop ? " loop" : ""));
    }
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

SoundRef pending(const std::string& file) {
    std::string error;
    SoundRef s =
        pendingVorbis(fileBytes(std::string(STACKRUN_SOURCE_DIR) + "/content/sounds/" + file),
                      "sounds/" + file, error);
    EXPECT_TRUE(s && s->pending()) << error;
    return s;
}

TEST(AudioPendingTest, DecodedWhenAVoiceNeedsItElseAFewAnUpdateFromTheSecondOn) {
    std::vector<std::string> events;
    Audio audio;
    audio.setDevice(std::make_unique<RecordingDevice>(&events));
    for (const char* f : {"music/cityLoopA.ogg", "pickup.ogg", "cut.ogg", "hit.ogg", "win.ogg"})
        audio.add(pending(f));
    audio.add(tone("tick", 0.1));
    EXPECT_EQ(events, std::vector<std::string>{"upload 5 2205"})
        << "only the sound that has samples";
    events.clear();
    run(audio, 1);
    const Voice music = audio.loop("sounds/music/cityLoopA.ogg");
    ASSERT_TRUE(audio.playing(music));
    EXPECT_TRUE(events.empty()) << "the first frame decodes nothing";
    EXPECT_EQ(audio.playCount("sounds/music/cityLoopA.ogg"), 1);
    run(audio, 1);
    ASSERT_EQ(events.size(), 4u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0].rfind("upload 0 ", 0), 0u);
    EXPECT_EQ(events[1], "start " + std::to_string(music.index) + " 0 loop");
    EXPECT_EQ(events[2].rfind("upload 1 ", 0), 0u);
    EXPECT_EQ(events[3].rfind("upload 2 ", 0), 0u);
    events.clear();
    run(audio, 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind("upload 3 ", 0), 0u);
    EXPECT_EQ(events[1].rfind("upload 4 ", 0), 0u);
    events.clear();
    const Voice pickup = audio.play("sounds/pickup.ogg");
    EXPECT_EQ(events, std::vector<std::string>{"start " + std::to_string(pickup.index) + " 1"})
        << "ready: starts at once";
    run(audio, 20);
    EXPECT_FALSE(audio.playing(pickup)) << "it ends with its samples";
    EXPECT_TRUE(audio.playing(music));
}

// A long music section is decoded in a frame of its own, so no frame decodes much more than a
// second of sound.
TEST(AudioPendingTest, ALongSoundTakesAnUpdateOfItsOwn) {
    std::vector<std::string> events;
    Audio audio;
    audio.setDevice(std::make_unique<RecordingDevice>(&events));
    for (const char* f : {"music/cityArp.ogg", "pickup.ogg", "cut.ogg"}) audio.add(pending(f));
    run(audio, 2);
    ASSERT_EQ(events.size(), 1u) << ::testing::PrintToString(events);
    EXPECT_EQ(events[0].rfind("upload 0 ", 0), 0u);
    run(audio, 1);
    EXPECT_EQ(events.size(), 3u) << "then two short ones";
}

TEST(AudioPendingTest, ASoundThatDoesNotDecodeIsNamedOnceAndStaysSilent) {
    // A real first page (the stream's identification header), then nothing a decoder can use.
    std::string bytes =
        fileBytes(std::string(STACKRUN_SOURCE_DIR) + "/content/sounds/pickup.ogg").substr(0, 58);
    bytes += std::string(200, '\x55');
    std::string error;
    SoundRef bad = pendingVorbis(bytes, "sounds/bad.ogg", error);
    ASSERT_TRUE(bad) << error;
    EXPECT_FALSE(pendingVorbis("RIFF....WAVE", "sounds/wave.ogg", error));
    EXPECT_EQ(error, "not an Ogg Vorbis sound");
    Audio audio;
    audio.add(bad);
    Log::startCapture();
    const Voice v = audio.play("sounds/bad.ogg");
    EXPECT_TRUE(audio.playing(v));
    run(audio, 3);
    EXPECT_FALSE(audio.playing(v));
    EXPECT_FALSE(audio.play("sounds/bad.ogg"));
    const std::vector<std::string> log = Log::stopCapture();
    ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0].rfind("W ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" SOUND FILE sounds/bad.ogg CANT BE USED (an Ogg page is damaged or cut "
                          "short), PLAYING SILENCE INSTEAD"),
              std::string::npos)
        << log[0];
}

// The null device plays nothing, so the mixer times its voices by the length the file gives and
// decodes no sound: a voice ends on the frame it ends with a device that plays the samples.
TEST(AudioPendingTest, TheNullDeviceTimesVoicesByTheFilesLengthAndDecodesNothing) {
    auto framesUntilTheEnd = [](Audio& audio) {
        audio.add(pending("music/cityLoopA.ogg"));
        audio.add(pending("pickup.ogg"));
        run(audio, 1);
        audio.loop("sounds/music/cityLoopA.ogg");
        const Voice pickup = audio.play("sounds/pickup.ogg", 1.f, 1.3f);
        int frames = 0;
        for (; audio.playing(pickup) && frames < 100; ++frames) run(audio, 1);
        return frames;
    };
    std::vector<std::string> events;
    Audio heard;
    heard.setDevice(std::make_unique<RecordingDevice>(&events));
    Audio silent;
    const int ends = framesUntilTheEnd(silent);
    EXPECT_EQ(ends, framesUntilTheEnd(heard));
    EXPECT_EQ(ends, 7) << "6,174 samples at 44,100 Hz, 1.3 times the rate";
    // Handed a device that plays, the live loop is decoded for it; the ended one-shot is not.
    events.clear();
    const Voice music = silent.findLoop("sounds/music/cityLoopA.ogg");
    silent.setDevice(std::make_unique<RecordingDevice>(&events));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "upload 0 185640", "start " + std::to_string(music.index) + " 0 loop"}));
}

// The length read from a file is the decoder's for every sound of the game, and every one is
// made at the mix's own rate; a file that does not plainly say it (a last page damaged, cut
// short, or only the headers) gives none.
TEST(SoundLengthTest, TheLastPageGivesTheDecodersLengthOrNothing) {
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             std::string(STACKRUN_SOURCE_DIR) + "/content/sounds")) {
        if (!e.is_regular_file()) continue;
        ++files;
        const std::string bytes = fileBytes(e.path().string());
        std::string error;
        const SoundRef decoded = decodeVorbis(bytes, "s", error);
        ASSERT_TRUE(decoded) << e.path() << ": " << error;
        SoundLength l;
        ASSERT_TRUE(vorbisLength(bytes, l)) << e.path();
        EXPECT_EQ(l.samples, decoded->samples.size()) << e.path();
        EXPECT_EQ(l.rate, decoded->rate) << e.path();
        EXPECT_EQ(decoded->rate, Audio::kCaptureRate) << e.path();
    }
    EXPECT_GT(files, 30);
    const std::string pickup =
        fileBytes(std::string(STACKRUN_SOURCE_DIR) + "/content/sounds/pickup.ogg");
    std::string damaged = pickup;
    damaged[damaged.size() - 3] ^= 0x10;
    SoundLength l;
    EXPECT_FALSE(vorbisLength(damaged, l)) << "checksum";
    EXPECT_FALSE(vorbisLength(pickup.substr(0, pickup.size() - 1), l)) << "cut short";
    EXPECT_FALSE(vorbisLength(pickup.substr(0, 58), l)) << "the first page alone";
}

// The headers are checked before the decoder sees them, and the decoder works inside a buffer
// sized from them: a file asking for more channels, another rate or more memory is refused by name.
TEST(SoundHeaderTest, OnlyOneOrTwoChannelsAt8To48kHzDecodeAndABrokenHeaderIsNamed) {
    const std::string data = std::string(STACKRUN_SOURCE_DIR) + "/tests/data/";
    // 3 s of two tones at 44.1 kHz in stereo (sox synth, oggenc -q 3): music is made like this.
    const std::string stereo = fileBytes(data + "sounds/stereo44k.ogg");
    std::string error;
    const SoundRef music = decodeVorbis(stereo, "music", error);
    ASSERT_TRUE(music) << error;
    EXPECT_EQ(music->rate, 44100);
    EXPECT_EQ(music->samples.size(), 3u * 44100);
    // The identification header sits at byte 28 of the first page: channels at 39, rate at 40.
    auto patched = [&stereo](std::size_t at, std::string bytes) {
        std::string s = stereo;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const struct {
        std::string bytes;
        const char* problem;
    } cases[] = {
        {patched(39, "\x03"), "3 channels (1 or 2 are played)"},
        {patched(39, std::string(1, '\0')), "0 channels (1 or 2 are played)"},
        {patched(40, std::string("\x00\x77\x01\x00", 4)),
         "a rate of 96000 Hz (8,000 to 48,000 are played)"},
        {patched(40, std::string("\x40\x1f\x00\x00", 4)), ""},  // 8 kHz plays
        {stereo.substr(0, 1000), "an Ogg page runs past the end of the file"},
        {fileBytes(data + "sounds/broken-header.ogg"),
         "a rate of 1070626 Hz (8,000 to 48,000 are played)"},
    };
    for (const auto& c : cases) {
        error.clear();
        const SoundRef s = decodeVorbis(c.bytes, "s", error);
        EXPECT_EQ(error, c.problem);
        EXPECT_EQ(!s, *c.problem != '\0') << c.problem;
    }
}

// A host may open its sound output after the game has begun to play (a browser page does, after
// its first frame): what plays then goes on, on the new device.
TEST(AudioPendingTest, VoicesThatPlayCarryOverToANewDevice) {
    Audio audio;
    audio.add(tone("hum", 0.25));
    audio.add(tone("tick", 0.1));
    const Voice hum = audio.loop("hum", 0.5f);
    run(audio, 2);
    std::vector<std::string> events;
    audio.setDevice(std::make_unique<RecordingDevice>(&events));
    EXPECT_EQ(events, (std::vector<std::string>{"upload 0 5512", "upload 1 2205",
                                                "start " + std::to_string(hum.index) + " 0 loop"}));
    EXPECT_TRUE(audio.playing(hum));
}

}  // namespace
