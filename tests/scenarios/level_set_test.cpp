// Every level the progression lists, main and pool, played headless from the start tap: the bot
// wins it, reaching the finish line within the authored 25 to 45 seconds, and a bot that takes
// the worst lane everywhere loses it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "game/flow/GameSetup.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"
#include "support/Progression.h"

namespace {

struct LevelSet : GameFixture, ::testing::WithParamInterface<std::string> {
    bot* player = nullptr;
    double playStart = -1.0;

    // The named level plays on every load, from a fresh save.
    void startOn(const std::string& name) {
        ASSERT_EQ(game::forceLevel(name), "");
        loadMain();
        engine::Object& o = world->scene.create("bot");
        o.setDontDestroyOnLoad(true);
        player = &o.add<bot>();
    }
    void TearDown() override { game::clearForcedLevel(); }
    gameManager::State playOut(float limit = 150.f) {
        for (int i = 0; i < static_cast<int>(limit * 60.f); ++i) {
            frames(1);
            const auto s = gameManager::Instance->myState;
            if (s == gameManager::State::play && playStart < 0.0) playStart = world->time.time;
            if (s == gameManager::State::win || s == gameManager::State::loose) return s;
        }
        return gameManager::Instance->myState;
    }
    void winsInTime() {
        startOn(GetParam());
        ASSERT_EQ(playOut(), gameManager::State::win);
        ASSERT_GE(player->finishLineTime, 0.0) << "the finish was never reached";
        const double toFinish = player->finishLineTime - playStart;
        EXPECT_GE(toFinish, 25.0) << "seconds from the start to the finish line";
        EXPECT_LE(toFinish, 45.0) << "seconds from the start to the finish line";
    }
    void loses() {
        startOn(GetParam());
        player->seekLoss = true;
        EXPECT_EQ(playOut(), gameManager::State::loose);
    }
};

struct MainLevel : LevelSet {};
struct PoolLevel : LevelSet {};

std::string nameOf(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

}  // namespace

TEST_P(MainLevel, TheBotWinsItReachingTheFinishLineIn25To45Seconds) {
    winsInTime();
}
TEST_P(MainLevel, TheWorstLaneLosesIt) {
    loses();
}
TEST_P(PoolLevel, TheBotWinsItReachingTheFinishLineIn25To45Seconds) {
    winsInTime();
}
TEST_P(PoolLevel, TheWorstLaneLosesIt) {
    loses();
}

INSTANTIATE_TEST_SUITE_P(Progression, MainLevel,
                         ::testing::ValuesIn(progressionLevels("allLevelsMain")), nameOf);
INSTANTIATE_TEST_SUITE_P(Progression, PoolLevel,
                         ::testing::ValuesIn(progressionLevels("levelsRandom")), nameOf);

TEST(LevelSetList, TheProgressionHoldsThirtyMainLevelsAndAPoolOfTen) {
    EXPECT_EQ(progressionLevels("allLevelsMain").size(), 30u);
    EXPECT_GE(progressionLevels("levelsRandom").size(), 10u);
}
