// `--level NAME`: the named level is played as the debug level at every scene load.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "engine/app/Options.h"
#include "game/flow/GameSetup.h"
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
    EXPECT_EQ(error, fmt::format("unknown level 'nosuchlevel'; the levels are: {}", fmt::join(names, ", ")));
    EXPECT_FALSE(game::forcedLevel());
}

TEST_F(LevelOptionTest, WithoutTheOptionTheCounterChooses) {
    game::forceLevel("straight");
    game::setupGame(*world, engine::RunOptions{});
    writeSave(R"({"mainLevel":1})");
    loadMain();
    EXPECT_FALSE(levelManager::Instance->debugMode);
    EXPECT_EQ(levelManager::Instance->curLevel, progression()->allLevelsMain[1]);
}

}  // namespace
