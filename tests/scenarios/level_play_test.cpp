// Every authored main level played headless from the start tap: the bot reaches the win page and
// the save file holds the next level; steering into a wrong pile and a large reducing gate or an
// obstacle reaches the lose page and leaves the file as it was.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <regex>

#include "engine/core/Log.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct LevelScenario : GameFixture {
    bot* player = nullptr;

    // The save file says which level comes next; the bot plays it from the start page.
    void startOn(int mainLevel, int itemsOpen = 0) {
        writeSave(fmt::format(
            R"({{"mainLevel":{},"money":0,"finishItemsOpen":{},"lastItemMoneySpend":0}})",
            mainLevel, itemsOpen));
        loadMain();
        engine::Object& o = world->scene.create("bot");
        o.setDontDestroyOnLoad(true);
        player = &o.add<bot>();
    }
    // Frames until the level ends (win or lose page), at most `limit` seconds.
    gameManager::State playOut(float limit = 90.f) {
        for (int i = 0; i < static_cast<int>(limit / frameTime); ++i) {
            frames(1);
            const auto s = gameManager::Instance->myState;
            if (s == gameManager::State::win || s == gameManager::State::loose) return s;
        }
        return gameManager::Instance->myState;
    }
    bool pageShown(const engine::Ref<engine::Object>& page) {
        return page && page->activeInHierarchy();
    }
    // The place of a named level in the main list.
    int indexOf(const std::string& name) {
        const auto& main = progression()->allLevelsMain;
        for (std::size_t i = 0; i < main.size(); ++i)
            if (main[i].load()->levelPrefab.name() == "templates/levels/" + name + ".json")
                return static_cast<int>(i);
        ADD_FAILURE() << name << " is not a main level";
        return 0;
    }
};

struct LevelWinScenario : LevelScenario, ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(LevelWinScenario, BotWinsTheLevelAndTheSaveMovesOn) {
    const int index = GetParam();
    startOn(index);
    ASSERT_EQ(levelManager::Instance->curLevel,
              levelManager::Instance->_levelProgression->allLevelsMain.at(index).load());
    ASSERT_EQ(playOut(), gameManager::State::win);
    frames(2);
    EXPECT_TRUE(pageShown(uiManager::Instance->winPageObj));
    const std::string save = readSave();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        save, m,
        std::regex(
            R"(\{"mainLevel":(\d+),"money":0,"finishItemsOpen":(\d+),"lastItemMoneySpend":0\})")))
        << save;
    EXPECT_EQ(std::stoi(m[1]), index + 1);
    // The continue button reloads the scene on the next level.
    frames(60);
    EXPECT_EQ(gameManager::Instance->myState, gameManager::State::wait);
    const auto& main = levelManager::Instance->_levelProgression->allLevelsMain;
    if (index + 1 < static_cast<int>(main.size()))
        EXPECT_EQ(levelManager::Instance->curLevel,
                  main.at(static_cast<std::size_t>(index + 1)).load());
    else
        EXPECT_TRUE(levelManager::Instance->inRandom) << "past the main list the pool takes over";
}

INSTANTIATE_TEST_SUITE_P(MainLevels, LevelWinScenario, ::testing::Range(0, 7));

// A struggling phone runs at a few frames a second (a frame is at most 0.1 s): the hero then
// moves several units a frame, and must still meet every trigger on its way, the finish too.
// The sanitizer build, many times slower, plays 10 fps on every third level (tools/soak.sh plays
// them all there).
struct LowFrameRateScenario : LevelScenario, ::testing::WithParamInterface<int> {};

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_P(LowFrameRateScenario, TheBotWinsEveryMainLevel) {
    if (kSanitized && GetParam() != 10) GTEST_SKIP() << "the release run plays every rate";
    frameTime = 1.f / static_cast<float>(GetParam());
    const std::size_t count = progression()->allLevelsMain.size();
    ASSERT_GT(count, 0u);
    for (std::size_t index = 0; index < count; index += kSanitized ? 3 : 1) {
        SCOPED_TRACE(fmt::format("main level {} at {} fps", index, GetParam()));
        startOn(static_cast<int>(index));
        EXPECT_EQ(playOut(), gameManager::State::win);
        world->scene.destroy(player->object());
        frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, LowFrameRateScenario, ::testing::Values(10, 20, 30));

TEST_F(LevelScenario, EverythingOnTheLeftOfLevelOneEndsInTheReducingGateAndAnObstacle) {
    const int index = indexOf("level1");
    startOn(index);
    const std::string before = readSave();
    player->forceLane = true;
    player->forcedX = -1.9f;
    engine::Log::startCapture();
    EXPECT_EQ(playOut(), gameManager::State::loose);
    EXPECT_TRUE(engine::Log::contains("HERO SET STATE loose"));
    engine::Log::stopCapture();
    frames(2);
    EXPECT_TRUE(pageShown(uiManager::Instance->loosePageObj));
    EXPECT_EQ(readSave(), before);
    frames(60);  // restart: the same level again
    EXPECT_EQ(
        levelManager::Instance->curLevel,
        levelManager::Instance->_levelProgression->allLevelsMain.at(static_cast<std::size_t>(index))
            .load());
}

TEST_F(LevelScenario, AWrongCurrencyPileBiggerThanTheStackLoses) {
    startOn(indexOf("level7"));  // on the right of level 7: +10, then a euro pile of 25
    const std::string before = readSave();
    player->forceLane = true;
    player->forcedX = 1.9f;
    gameManager::State end = playOut();
    EXPECT_EQ(end, gameManager::State::loose);
    EXPECT_EQ(readSave(), before);
}
