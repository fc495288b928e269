// `--level NAME`: the named level is played as the debug level at every scene load.
#include "game/flow/GameSetup.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/Options.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/flow/levelCheck.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "support/GameFixture.h"

namespace {

struct LevelOptionTest : GameFixture {};

TEST_F(LevelOptionTest, NamedLevelIsPlayedAsTheDebugLevelOnEveryLoad) {
    engine::RunOptions options;
    options.level = "straight";
    game::setupGame(*world, options);
    writeSave(R"({"mainLevel":0})");
    loadMain();
    const auto straight = level("straight");
    EXPECT_TRUE(levelManager::Instance->debugMode);
    EXPECT_EQ(levelManager::Instance->curLevel, straight);
    EXPECT_FALSE(levelManager::Instance->inRandom);
    world->scene.requestLoad("main");
    frames(2);
    EXPECT_EQ(levelManager::Instance->curLevel, straight);
    EXPECT_EQ(playerManager::Instance->mainLevel, 0) << "the counter is not touched";
}

TEST_F(LevelOptionTest, UnknownNameListsTheLevelsThereAre) {
    const std::vector<std::string> names = game::levelNames(content->root());
    EXPECT_NE(std::find(names.begin(), names.end(), "straight"), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    const std::string error = game::forceLevel("nosuchlevel");
    EXPECT_EQ(error, fmt::format("unknown level 'nosuchlevel'; the levels are: {}",
                                 fmt::join(names, ", ")));
    EXPECT_FALSE(game::forcedLevel());
}

TEST_F(LevelOptionTest, WithoutTheOptionTheCounterChooses) {
    game::forceLevel("straight");
    game::setupGame(*world, engine::RunOptions{});
    writeSave(R"({"mainLevel":1})");
    loadMain();
    EXPECT_FALSE(levelManager::Instance->debugMode);
    EXPECT_EQ(levelManager::Instance->curLevel, progression()->allLevelsMain[1].load());
}

// The source tree's content with one field of one of level1's files broken, in a folder of its own.
struct BrokenLevelFile {
    const char* file;   // the content path of level1's file to break
    const char* good;   // a field as authored
    const char* bad;    // the same field broken
    const char* error;  // what the loader says of it
};

std::string contentWithABrokenLevel(const std::string& dir, const BrokenLevelFile& broken) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(STACKRUN_SOURCE_DIR "/content", dir, fs::copy_options::recursive);
    const std::string path = dir + "/" + broken.file;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::string json = text.str();
    const std::string good = broken.good;
    json.replace(json.find(good), good.size(), broken.bad);
    std::ofstream(path) << json;
    return dir;
}

// A broken level, its template or its data, is found when it is first played: the run goes on
// with another level and ends with status 1. Asked for by name it stops the run before it
// starts, and the check finds it.
TEST(BrokenLevelRun, FailsTheRunButNotThePlayerAndIsNamedByTheCheckAndByLevel) {
    const BrokenLevelFile cases[] = {
        {"templates/levels/level1.json", "\"stackCount\": 6", "\"stackCount\": \"six\"",
         "templates/levels/level1.json: level1/pile1: moneyStack.stackCount: expected an integer, "
         "got a string"},
        {"data/levels/level1.json", "\"maxBanknotsForHandJewerly\": 100",
         "\"maxBanknotsForHandJewerly\": \"many\"",
         "data/levels/level1.json: levelSO.maxBanknotsForHandJewerly: expected an integer, got a "
         "string"},
    };
    for (const BrokenLevelFile& broken : cases) {
        SCOPED_TRACE(broken.file);
        // The process's own folder: runs of the suite side by side do not share the copy.
        const std::string root =
            ::testing::TempDir() + "broken_level_run-" + std::to_string(::getpid());
        const std::string contentDir = contentWithABrokenLevel(root + "/content", broken);
        const std::string dataDir = root + "/data";
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir + "/myData.json") << R"({"mainLevel":2})";  // level1
        engine::RunOptions defaults;
        defaults.contentDir = contentDir;
        const engine::RunHooks hooks = game::runHooks();
        const std::string log = root + "/run.log";
        const std::vector<std::string> args = {"stackrun",   "--headless", "--seconds", "0.5",
                                               "--data-dir", dataDir,      "--log",     log};
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        engine::Log::setEcho(false);
        EXPECT_EQ(engine::runMain(static_cast<int>(argv.size()), argv.data(), defaults, hooks), 1);
        engine::Log::setEcho(true);
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        const std::string error = broken.error;
        EXPECT_NE(text.str().find("E 0.017 " + error + "\n"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find(std::string("LEVEL ") + broken.file + " DOES NOT LOAD"),
                  std::string::npos);
        EXPECT_NE(text.str().find("INSTEAD"), std::string::npos);
        EXPECT_NE(text.str().find("STACKRUN END frames=30"), std::string::npos);

        engine::Content content(contentDir);
        engine::Content::setCurrent(&content);
        EXPECT_EQ(game::forceLevel("level1"), "level 'level1' does not load: " + error);
        EXPECT_EQ(game::forceLevel("level2"), "");
        game::clearForcedLevel();
        engine::Content::setCurrent(nullptr);
        std::ostringstream check;
        EXPECT_EQ(engine::validateContent(contentDir, check, game::checkLevels), 1);
        EXPECT_NE(check.str().find(error + "\n"), std::string::npos) << check.str();
        std::filesystem::remove_all(root);
    }
}

}  // namespace
