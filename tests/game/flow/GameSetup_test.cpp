// `--level NAME`: the named level is played as the debug level at every scene load.
#include <gtest/gtest.h>

#include "engine/app/Options.h"
#include "game/flow/GameSetup.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "support/GameFixture.h"

namespace {

struct LevelOptionTest : GameFixture {};

TEST_F(LevelOptionTest, NamedLevelIsPlayedAsTheDebugLevelOnEveryLoad) {
    engine::RunOptions options;
    options.level = "level2";
    game::setupGame(*world, options);
    writeSave(R"({"mainLevel":0})");
    loadMain();
    const auto level2 = content->asset<levelSO>("data/levels/level2.json");
    EXPECT_TRUE(levelManager::Instance->debugMode);
    EXPECT_EQ(levelManager::Instance->curLevel, level2);
    EXPECT_FALSE(levelManager::Instance->inRandom);
    world->scene.requestLoad("main");
    frames(2);
    EXPECT_EQ(levelManager::Instance->curLevel, level2);
    EXPECT_EQ(playerManager::Instance->mainLevel, 0) << "the counter is not touched";
}

TEST_F(LevelOptionTest, UnknownNameListsTheLevelsThereAre) {
    const std::string error = game::forceLevel("level9");
    EXPECT_EQ(error, "unknown level 'level9'; the levels are: level1, level2, level3");
    EXPECT_FALSE(game::forcedLevel());
}

TEST_F(LevelOptionTest, WithoutTheOptionTheCounterChooses) {
    game::forceLevel("level3");
    game::setupGame(*world, engine::RunOptions{});
    writeSave(R"({"mainLevel":1})");
    loadMain();
    EXPECT_FALSE(levelManager::Instance->debugMode);
    EXPECT_EQ(levelManager::Instance->curLevel, content->asset<levelSO>("data/levels/level2.json"));
}

}  // namespace
