// The game's sounds through the recording null device: the bank's events at the moments the
// game marks, the pickup pitch climb, the shredder and music loops, the sound switches kept in
// their own file, and bad sound files named by --validate.
#include "game/flow/soundManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/app/EngineTypes.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct SoundTest : GameFixture {
    SoundTest() { world->audio.recordPlays(1 << 14); }
    engine::Audio& audio() { return world->audio; }
    soundManager& sound() { return *soundManager::Instance; }
    int count(const std::string& event) {
        const SoundSerialize* s = sound()._soundBank->find(event);
        return s && s->file ? audio().playCount(s->file->name) : 0;
    }
    std::vector<float> pitches(const std::string& file) {
        std::vector<float> out;
        for (const auto& r : audio().played())
            if (r.name() == file) out.push_back(r.pitch);
        return out;
    }
    bool musicPlays() { return !audio().music().empty(); }
    // The current level's theme music.
    const musicSO& music() {
        const levelManager& lm = *levelManager::Instance;
        return *(lm.curLevel->theme ? *lm.curLevel->theme : *lm._defaultTheme).music;
    }
    std::string settingsText() {
        std::ifstream in(dataDir + "/" + soundManager::kSettingsFile);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SoundTest, TheStartTapSoundsOnceAtTheTapAndTheMusicLoopsFromTheStartScreen) {
    loadMain();
    EXPECT_TRUE(musicPlays());
    EXPECT_EQ(count("button"), 0);
    tapStart();
    ASSERT_EQ(count("button"), 1);
    EXPECT_DOUBLE_EQ(audio().played().back().time, world->time.unscaledTime);
    frames(120);
    EXPECT_TRUE(musicPlays());
    EXPECT_EQ(count(music().intro.event), 1);  // once, not once a frame
}

TEST_F(SoundTest, QuickPickupsClimbInPitchAndAPauseStartsAgain) {
    loadMain();
    for (int i = 0; i < 4; ++i) {
        sound().PlayPickup();
        frames(6);
    }
    seconds(1.f);
    sound().PlayPickup();
    for (int i = 0; i < 40; ++i) {
        sound().PlayPickup();
        frames(1);
    }
    const auto p = pitches("sounds/pickup.ogg");
    ASSERT_EQ(p.size(), 45u);
    EXPECT_FLOAT_EQ(p[0], 1.f);
    EXPECT_FLOAT_EQ(p[1], 1.06f);
    EXPECT_FLOAT_EQ(p[3], 1.18f);
    EXPECT_FLOAT_EQ(p[4], 1.f);       // after the pause
    EXPECT_FLOAT_EQ(p.back(), 1.6f);  // capped
}

TEST_F(SoundTest, TheShredderLoopsWhileTheHeroIsInsideAndStopsWithPlay) {
    loadMain();
    tapStart();
    hero& h = *gameManager::Instance->_hero;
    h.ShredderIn();
    frames(90);
    const engine::Voice loop = audio().findLoop("sounds/shredder.ogg");
    EXPECT_TRUE(loop);
    h.ShredderOut();
    EXPECT_FALSE(audio().findLoop("sounds/shredder.ogg"));
    h.ShredderIn();
    EXPECT_TRUE(audio().findLoop("sounds/shredder.ogg"));
    gameManager::Instance->SetState(gameManager::State::loose);
    EXPECT_FALSE(audio().findLoop("sounds/shredder.ogg"));
    EXPECT_EQ(count("shredder"), 2);
    EXPECT_EQ(count("lose"), 1);
    EXPECT_FALSE(musicPlays());  // the sting plays alone
}

TEST_F(SoundTest, SwitchesAreKeptInTheirOwnFileAcrossAReloadAndTheSaveIsUntouched) {
    loadMain();
    seconds(1.f);  // the start page has grown in
    const std::string saveBefore = readSave();
    const int buttons = count("button");
    tap(widgetCenter("ui/startPage/soundToggle"));
    tap(widgetCenter("ui/startPage/musicToggle"));
    EXPECT_EQ(settingsText(), R"({"sound":false,"music":false})");
    EXPECT_TRUE(audio().busMuted(engine::AudioBus::Effects));
    EXPECT_TRUE(audio().busMuted(engine::AudioBus::Music));
    EXPECT_TRUE(musicPlays()) << "silent, and heard again from where it is once switched on";
    EXPECT_EQ(count("button"), buttons + 1);  // the first switch's click, before sound went off
    // The toggles do not start the run.
    EXPECT_EQ(gameManager::Instance->myState, gameManager::State::wait);

    world->scene.requestLoad("main");
    frames(2);
    EXPECT_FALSE(sound().soundOn);
    EXPECT_FALSE(sound().musicOn);
    EXPECT_FALSE(find("ui/startPage/soundToggle")->get<engine::Toggle>()->isOn);
    const int before = static_cast<int>(audio().played().size());
    tapStart();
    EXPECT_EQ(static_cast<int>(audio().played().size()), before);  // silent
    EXPECT_EQ(readSave(), saveBefore);

    sound().SetSoundOn(true);
    EXPECT_EQ(settingsText(), R"({"sound":true,"music":false})");
    EXPECT_FALSE(audio().busMuted(engine::AudioBus::Effects));
}

TEST_F(SoundTest, TheDeveloperPanelsSwitchesChangeTheSameSetting) {
    loadMain();
    seconds(1.f);
    tap(widgetCenter("devMenu/hiddenButton"));
    tap(widgetCenter("devMenu/panel/musicToggle"));
    EXPECT_FALSE(sound().musicOn);
    EXPECT_FALSE(find("ui/startPage/musicToggle")->get<engine::Toggle>()->isOn);
    EXPECT_TRUE(find("devMenu/panel/soundToggle")->get<engine::Toggle>()->isOn);
    tap(widgetCenter("devMenu/panel/musicToggle"));
    EXPECT_TRUE(sound().musicOn);
    EXPECT_EQ(settingsText(), R"({"sound":true,"music":true})");
}

// A settings file that is there and cannot be used is named once, with what is played instead.
TEST_F(SoundTest, AnUnusableSettingsFileLeavesSoundOnAndSaysSoOnce) {
    const std::string path = dataDir + "/" + soundManager::kSettingsFile;
    const struct {
        const char* what;
        std::function<void()> make;
        std::string warning;
    } cases[] = {
        {"not JSON", [&] { std::ofstream(path) << "{not json"; },
         "not a JSON object), PLAYING WITH SOUND ON AND MUSIC ON"},
        {"a directory in its place", [&] { std::filesystem::create_directory(path); },
         "not a file), PLAYING WITH SOUND ON AND MUSIC ON"},
        {"a switch that is not true or false",
         [&] { std::ofstream(path) << R"({"sound": false, "music": 0})"; },
         "\"music\" is not true or false), PLAYING WITH SOUND OFF AND MUSIC ON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        c.make();
        engine::Log::startCapture();
        loadMain();
        const std::vector<std::string> log = engine::Log::stopCapture();
        int warnings = 0;
        for (const std::string& line : log)
            if (line.find("SOUND SETTINGS") != std::string::npos) {
                ++warnings;
                EXPECT_NE(line.find("W "), std::string::npos) << line;
                EXPECT_NE(line.find(path + " CANT BE USED (" + c.warning), std::string::npos)
                    << line;
            }
        EXPECT_EQ(warnings, 1) << ::testing::PrintToString(log);
        EXPECT_TRUE(sound().musicOn);
        std::filesystem::remove_all(path);
    }
}

// A level played by the bot from its start tap: every sound of a track object or a finish is
// heard at the moment the game logs that moment, once for each, and the level's own events are
// all heard.
struct LevelSounds {
    const char* level;
    std::vector<const char*> heard;
};

void PrintTo(const LevelSounds& c, std::ostream* os) {
    *os << c.level;
}

class SoundLevels : public SoundTest, public ::testing::WithParamInterface<LevelSounds> {};

TEST_P(SoundLevels, EachEventSoundsOnceAtItsMoment) {
    const LevelSounds& c = GetParam();
    loadMain();
    const auto& main = levelManager::Instance->_levelProgression->allLevelsMain;
    int index = -1;
    for (std::size_t i = 0; i < main.size(); ++i)
        if (main[i].load()->levelPrefab.name() ==
            std::string("templates/levels/") + c.level + ".json")
            index = static_cast<int>(i);
    ASSERT_GE(index, 0) << c.level << " is not a main level";
    writeSave(fmt::format(
        R"({{"mainLevel":{},"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0}})", index));
    engine::Log::startCapture();
    world->scene.requestLoad("main");
    frames(2);
    engine::Object& o = world->scene.create("bot");
    o.setDontDestroyOnLoad(true);
    o.add<bot>();
    for (int i = 0; i < 120 * 60 && gameManager::Instance->myState != gameManager::State::win &&
                    gameManager::Instance->myState != gameManager::State::loose;
         ++i)
        frames(1);
    frames(30);
    const std::vector<std::string> log = engine::Log::stopCapture();
    EXPECT_EQ(gameManager::Instance->myState, gameManager::State::win);

    // When each event's sound was heard, and when the log holds a line (as the log prints it).
    auto heardAt = [&](std::initializer_list<const char*> events) {
        std::multiset<std::string> at;
        for (const char* e : events) {
            const std::string& file = sound()._soundBank->find(e)->file->name;
            for (const auto& r : audio().played())
                if (r.name() == file) at.insert(fmt::format("{:.3f}", r.time));
        }
        return at;
    };
    auto loggedAt = [&](std::initializer_list<const char*> fragments) {
        std::multiset<std::string> at;
        for (const auto& l : log)
            for (const char* f : fragments)
                if (l.find(f) != std::string::npos) at.insert(l.substr(2, l.find(' ', 2) - 2));
        return at;
    };
    // Heard exactly then.
    EXPECT_EQ(heardAt({"escalator", "ramp"}), loggedAt({"HERO SET STATE escalator"}));
    EXPECT_EQ(heardAt({"fly"}), loggedAt({"HERO SET STATE fly"}));
    EXPECT_EQ(heardAt({"hand"}), loggedAt({"HAND TRIGGER"}));
    EXPECT_EQ(heardAt({"decision"}), loggedAt({"STOP CHOOSING"}));
    EXPECT_EQ(heardAt({"win"}), loggedAt({"SAVE VALUES"}));
    // Heard only then: a gate, a cut or a step met while the stack is still busy with the last
    // change does nothing, and sounds nothing; a currency gate of the hero's own currency is mute.
    for (const auto& [events, lines] :
         std::vector<std::pair<std::multiset<std::string>, std::multiset<std::string>>>{
             {heardAt({"gateUp", "gateDown"}), loggedAt({"ARKA GET PLAYER"})},
             {heardAt({"cut"}), loggedAt({"GET HERO IN OBSTACLE", "Height Cut Trigger"})},
             {heardAt({"step"}), loggedAt({"Step Cut Trigger"})},
             {heardAt({"currency"}), loggedAt({"CC TR"})}}) {
        EXPECT_LE(events.size(), lines.size());
        for (const auto& t : events) EXPECT_TRUE(lines.count(t)) << t;
    }
    EXPECT_LE(count("finishLine"), 1);
    for (const char* e : c.heard) EXPECT_GT(count(e), 0) << e;
    // The level's theme music, its finale cue as the hero crosses the finish line.
    EXPECT_EQ(count(music().intro.event), 1);
    const std::string finale = sound()._soundBank->find(music().finale.event)->file->name;
    const std::string line = sound()._soundBank->find("finishLine")->file->name;
    std::vector<double> finaleAt, lineAt;
    for (const auto& r : audio().played()) {
        if (r.name() == finale) finaleAt.push_back(r.time);
        if (r.name() == line) lineAt.push_back(r.time);
    }
    EXPECT_EQ(finaleAt, lineAt);
}

INSTANTIATE_TEST_SUITE_P(
    MainLevels, SoundLevels,
    ::testing::Values(
        LevelSounds{"level1", {"pickup", "gateUp", "cut", "finishLine", "purchase", "button"}},
        LevelSounds{"level2", {"wrongPile"}}, LevelSounds{"moneyChange", {"currency"}},
        LevelSounds{"level3", {"hand"}}, LevelSounds{"shredderRun", {"shredder"}},
        LevelSounds{"level4", {"ramp"}}, LevelSounds{"level5", {"escalator", "step"}},
        LevelSounds{"level6", {"fly"}}, LevelSounds{"rangeGates", {"finishGate", "shot", "hit"}},
        LevelSounds{"finishBranch", {"chooserTick", "decision", "shot", "hit", "purchase"}},
        LevelSounds{"finishLadder", {"rung"}}),
    [](const ::testing::TestParamInfo<LevelSounds>& i) { return std::string(i.param.level); });

// `stackrun --headless --audio-out`: the same run mixes the same file, and it holds sound.
TEST(SoundAudioOut, TheSameRunWritesTheSameWaveFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "sound_audio_out";
    auto render = [&](const std::string& name) {
        fs::remove_all(dir / "data");
        engine::RunOptions o;
        o.headless = true;
        o.bot = true;
        o.seconds = 5;
        o.contentDir = STACKRUN_SOURCE_DIR "/content";
        o.dataDir = (dir / "data").string();
        o.audioOutFile = (dir / name).string();
        const engine::RunHooks hooks = game::runHooks();
        EXPECT_EQ(engine::Runner(o, hooks).run(), 0);
        std::ifstream in(o.audioOutFile, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    fs::create_directories(dir);
    const std::string first = render("a.wav");
    EXPECT_EQ(first.size(), 44u + 5u * engine::Audio::kCaptureRate * 4u) << "16-bit stereo";
    EXPECT_EQ(first, render("b.wav"));
    EXPECT_NE(first.find_first_not_of('\0', 44), std::string::npos);
}

// A sound file that cannot be used plays as silence: the level loads and plays, and each such
// file is named in one warning however often its event sounds (the check names them as errors,
// below).
TEST_F(SoundTest, ABrokenSoundFilePlaysSilentlyAndIsNamedOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(dataDir) / "content";
    fs::copy(STACKRUN_SOURCE_DIR "/content", dir, fs::copy_options::recursive);
    const std::string good = dir / "sounds/pickup.ogg";
    std::ifstream in(good, std::ios::binary);
    std::string head(58, '\0');
    in.read(head.data(), 58);
    const struct {
        const char* file;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"sounds/cut.ogg", "not a sound at all", "not an Ogg Vorbis sound"},
        // Only decoding finds this one: its first header is sound.
        {"sounds/pickup.ogg", head + std::string(200, 'U'), "an Ogg page is damaged or cut short"},
        {"sounds/music/meadowIntro.ogg", "", "not an Ogg Vorbis sound"},
    };
    for (const auto& c : cases) std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
    content = std::make_unique<engine::Content>(dir.string());
    engine::Content::setCurrent(content.get());
    audio().startCapture();  // the mix decodes what it plays
    engine::Log::startCapture();
    loadMain();
    for (int i = 0; i < 3; ++i) {
        sound().Play("cut");
        sound().PlayPickup();
        frames(30);
    }
    tapStart();
    frames(120);
    const std::vector<std::string> log = engine::Log::stopCapture();
    EXPECT_EQ(count("cut"), 0);
    EXPECT_EQ(count("pickup"), 0) << "the mix found its samples broken as it first played";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string warning = fmt::format(
            "SOUND FILE {} CANT BE USED ({}), PLAYING SILENCE INSTEAD", c.file, c.problem);
        int seen = 0;
        for (const std::string& line : log)
            if (line.find(c.file) != std::string::npos) {
                ++seen;
                EXPECT_EQ(line.rfind("W ", 0), 0u) << line;
                EXPECT_NE(line.find(warning), std::string::npos) << line;
            }
        EXPECT_EQ(seen, 1) << ::testing::PrintToString(log);
    }
    EXPECT_TRUE(musicPlays()) << "the theme's other sections play";
}

// ---- --validate ------------------------------------------------------------------------------

TEST(SoundBankContent, AMissingOrBrokenSoundFileIsANamedValidateError) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    const std::string dir = ::testing::TempDir() + "sound_bank_errors";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::create_directories(dir + "/sounds");
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::copy_file(std::string(STACKRUN_SOURCE_DIR) + "/content/sounds/pickup.ogg",
                               dir + "/sounds/pickup.ogg");
    std::ofstream(dir + "/sounds/broken.ogg") << "OggS but not really";
    // A stream whose first header is sound and the rest not: only decoding it finds the fault.
    {
        std::ifstream in(std::string(STACKRUN_SOURCE_DIR) + "/content/sounds/pickup.ogg",
                         std::ios::binary);
        std::string head(58, '\0');
        in.read(head.data(), 58);
        std::ofstream(dir + "/sounds/cutShort.ogg", std::ios::binary)
            << head << std::string(200, 'U');
    }
    // 163 bytes whose headers once made the decoder free a wild pointer.
    std::filesystem::copy_file(
        std::string(STACKRUN_SOURCE_DIR) + "/tests/data/sounds/broken-header.ogg",
        dir + "/sounds/brokenHeader.ogg");
    std::ofstream(dir + "/scenes/main.json") << R"({"objects": []})";
    std::ofstream(dir + "/data/sounds.json") << R"({"type": "soundBankSO", "fields": {"sounds": [
        {"event": "pickup", "file": "sounds/pickup.ogg"},
        {"event": "cut", "file": "sounds/cut.ogg"},
        {"event": "hit", "file": "sounds/broken.ogg"},
        {"event": "step", "file": 3},
        {"event": "rung", "file": "sounds/cutShort.ogg"},
        {"event": "ramp", "file": "sounds/brokenHeader.ogg"}]}})";
    std::ostringstream out;
    EXPECT_EQ(engine::validateContent(dir, out), 1);
    EXPECT_EQ(
        out.str(),
        "data/sounds.json: soundBankSO.sounds[1].file: missing file sounds/cut.ogg\n"
        "data/sounds.json: soundBankSO.sounds[2].file: sounds/broken.ogg: not an Ogg Vorbis sound\n"
        "data/sounds.json: soundBankSO.sounds[3].file: expected a sound file path, got an integer\n"
        "sounds/brokenHeader.ogg: a rate of 1070626 Hz (8,000 to 48,000 are played)\n"
        "sounds/cutShort.ogg: an Ogg page is damaged or cut short\n"
        "5 errors\n");
}

}  // namespace
