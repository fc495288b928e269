// Each theme's authored music as the mixer strings it together: its own sections, and a minute of
// it (from the intro on) that never plays the same second twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/EngineTypes.h"
#include "engine/audio/Audio.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/data/themeSO.h"
#include "game/flow/soundManager.h"

namespace {

// Plays each theme's score through the mixer without a sound device's help and searches the
// captured samples for a repeated second. The fixture registers the types and makes its content
// current, the score is built from the theme's music and the sound bank, and the captured samples
// go to spans(), whose hashes are sorted so that equal ones meet. A separate test writes a small
// content tree with faulty scores and checks the messages. The test parameter is the theme's name,
// which is also part of its file paths.
struct ThemeMusic : ::testing::TestWithParam<const char*> {
    ThemeMusic() {
        engine::registerEngineTypes();
        game::registerGameTypes();
        engine::Content::setCurrent(&content);
    }
    // This body runs before the content member is destroyed, so the current pointer never refers
    // to a dead object.
    ~ThemeMusic() override { engine::Content::setCurrent(nullptr); }
    engine::Content content{STACKRUN_SOURCE_DIR "/content"};
};

// Every span of `frames` stereo frames, as a rolling hash, at every position.
std::vector<std::uint64_t> spans(const std::vector<std::int16_t>& pcm, std::size_t frames) {
    // The hash is a polynomial in this base, modulo 2^64 through unsigned wrap-around. Equal spans
    // always hash alike, so a repeat cannot be missed; a rare collision could only report one that
    // is not there.
    constexpr std::uint64_t kBase = 1000003;
    // Left and right samples alternate, so two values make one frame.
    const std::size_t n = pcm.size() / 2;
    std::vector<std::uint64_t> out;
    if (n < frames) return out;
    // Packs both channels into one number. Going through uint16_t first stops a negative sample
    // from spreading its sign bits: -1 becomes 0xFFFF and leaves the other channel's bits alone.
    auto frame = [&](std::size_t i) {
        return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(pcm[2 * i])) << 16) |
               static_cast<std::uint16_t>(pcm[2 * i + 1]);
    };
    std::uint64_t top = 1, h = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        h = h * kBase + frame(i);
        // Ends as kBase^(frames - 1), the weight of the oldest frame in a span.
        if (i > 0) top *= kBase;
    }
    out.reserve(n - frames + 1);
    out.push_back(h);
    for (std::size_t i = frames; i < n; ++i) {
        // Drops the oldest frame, shifts the rest and adds the new one. For spans of 3 over a, b,
        // c, d with base B: aB² + bB + c loses aB², is multiplied by B and gains d, giving bB² +
        // cB + d.
        h = (h - frame(i - frames) * top) * kBase + frame(i);
        out.push_back(h);
    }
    return out;
}

TEST_P(ThemeMusic, AMinuteOfItsOwnSectionsNeverPlaysTheSameSecondTwice) {
    const std::string theme = GetParam();
    const auto t = content.asset<themeSO>("data/themes/" + theme + ".json");
    const auto bank = content.asset<soundBankSO>("data/sounds.json");
    ASSERT_TRUE(t && t->music && bank);
    const engine::MusicScore score = musicScore(*t->music, *bank);
    // Its own files: no other theme's music in it.
    std::set<std::string> files{score.intro.sound, score.finale.sound};
    for (const auto& l : score.layers)
        for (const auto& s : l.sections) files.insert(s.sound);
    // The set holds distinct files, so the intro and the finale leave at least three for the
    // layers.
    ASSERT_GE(files.size(), 5u);
    for (const std::string& f : files) EXPECT_NE(f.find("/" + theme), std::string::npos) << f;
    ASSERT_FALSE(score.layers.empty());
    std::set<std::string> loops;
    for (const auto& s : score.layers[0].sections) loops.insert(s.sound);
    EXPECT_GE(loops.size(), 2u) << "at least two loops";

    engine::Audio audio;
    // The sounds have to be known to the mixer before the score that names them starts. Entries
    // without a file are skipped.
    for (const auto& s : bank->sounds)
        if (s.file) audio.add(s.file);
    audio.startCapture(61.0);
    audio.playMusic(score);
    // The time is worked out from i on each step and not summed up, so rounding errors do not
    // build up over the 3600 updates.
    for (int i = 1; i <= 60 * 60; ++i) audio.update(i / 60.0);
    const std::vector<std::int16_t>& pcm = audio.captured();
    ASSERT_EQ(pcm.size(), 2u * 60 * engine::Audio::kCaptureRate);
    int peak = 0;
    // Widened to int before abs, since 32768 does not fit in 16 bits.
    for (std::int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 3000) << "heard";

    // A window of one second at every frame: 60 seconds give 59 × kCaptureRate + 1 positions.
    const std::vector<std::uint64_t> h = spans(pcm, engine::Audio::kCaptureRate);
    std::vector<std::size_t> at(h.size());
    for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
    // Sorts positions by their hash, which puts equal spans side by side and still tells where
    // each one starts. Comparing every pair of positions would take far too long.
    std::sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return h[a] < h[b]; });
    const auto repeat = std::adjacent_find(
        at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return h[a] == h[b]; });
    // std::sort does not keep equal elements in order, so min and max put the earlier start first
    // in the message.
    if (repeat != at.end())
        ADD_FAILURE() << "a second of " << theme << "'s music plays twice in a minute: from "
                      << static_cast<double>(std::min(repeat[0], repeat[1])) /
                             engine::Audio::kCaptureRate
                      << " s and from "
                      << static_cast<double>(std::max(repeat[0], repeat[1])) /
                             engine::Audio::kCaptureRate
                      << " s";
}

// --validate names a section whose event the bank lacks, or plays on the sound switch.
TEST(ThemeMusicContent, ASectionNamesAMusicEventOfTheBank) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "theme_music_errors";
    // Clears what an earlier run left behind. A b.json from then would already be in the tree when
    // the first check expects only a.json's errors.
    fs::remove_all(dir);
    fs::create_directories(dir / "data" / "music");
    fs::create_directories(dir / "sounds");
    fs::copy_file(STACKRUN_SOURCE_DIR "/content/sounds/pickup.ogg", dir / "sounds" / "pickup.ogg");
    // bed is marked as music and pickup is not, so the score below can name one event of the wrong
    // kind and one, fanfare, that the bank does not have.
    std::ofstream(dir / "data" / "sounds.json") << R"({"type": "soundBankSO", "fields": {"sounds": [
        {"event": "bed", "file": "sounds/pickup.ogg", "music": true},
        {"event": "pickup", "file": "sounds/pickup.ogg"}]}})";
    std::ofstream(dir / "data" / "music" / "a.json") << R"({"type": "musicSO", "fields": {
        "intro": {"event": "bed", "length": 1},
        "layers": [{"sections": [{"event": "bed", "length": 2}, {"event": "pickup", "length": 2}],
                    "order": [0, 1]}],
        "finale": {"event": "fanfare", "length": 1}}})";
    engine::Content content(dir.string());
    std::vector<std::string> errors;
    game::checkMusic(content, errors);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "data/music/a.json: musicSO.finale.event: fanfare is not a sound of "
                          "data/sounds.json",
                          "data/music/a.json: musicSO.layers[0].sections[1].event: pickup is not "
                          "on the music switch (\"music\": true)"}));
    // A score that cannot play as written is refused as it loads.
    std::ofstream(dir / "data" / "music" / "b.json") << R"({"type": "musicSO", "fields": {
        "intro": {"event": "bed", "length": 0},
        "layers": [{"sections": [{"event": "bed", "length": 2}], "order": [0, 3]}],
        "finale": {"event": "bed", "length": 1, "pan": 2}}})";
    fs::create_directories(dir / "scenes");
    // An empty main scene, so the validation has one to read and the errors listed come from the
    // music alone.
    std::ofstream(dir / "scenes" / "main.json") << R"({"objects": []})";
    std::ostringstream out;
    EXPECT_EQ(engine::validateContent(dir.string(), out), 1);
    // Only b.json's three errors are printed, although a.json is still in the tree. Section 3 is
    // refused because the layer has just section 0.
    EXPECT_EQ(out.str(),
              "data/music/b.json: musicSO: intro.length: must be above 0 and at most 600 seconds\n"
              "data/music/b.json: musicSO: finale.pan: must be -1 to 1\n"
              "data/music/b.json: musicSO: layers[0].order[1]: no section 3\n"
              "3 errors\n");
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeMusic, ::testing::Values("meadow", "city", "desert"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // The theme's name becomes the end of the test's name, so a failure
                             // shows which theme it belongs to.
                             return std::string(i.param);
                         });

}  // namespace
