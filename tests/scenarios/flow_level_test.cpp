// Whole levels played headless through the main scene: a fresh player runs level 1 to its
// finish, wins, continues into level 2; a lost level restarts with the file untouched.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct FlowScenario : GameFixture {
    gameManager& gm() { return *gameManager::Instance; }
    std::string label() { return uiManager::Instance->_upPanelUi->levelText->text; }
    // Frames until the game state is `s`, at most `limit` seconds.
    bool runUntil(gameManager::State s, float limit) {
        for (int f = 0; f < static_cast<int>(limit * 60); ++f) {
            if (gameManager::Instance && gm().myState == s) return true;
            frames(1);
        }
        return gameManager::Instance && gm().myState == s;
    }
};

// The first level of each scenario is the straight run, so it ends the same whatever the
// authored levels hold; the following loads play the authored ones.
TEST_F(FlowScenario, FreshPlayerWinsTheFirstLevelAndContinuesToTheSecond) {
    engine::Log::startCapture();
    loadMain(0);
    replaceMainLevel(0, level("straight"));
    frames(1);
    EXPECT_EQ(readSave(),
              R"({"mainLevel":0,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    EXPECT_EQ(label(), "LEVEL 1");
    seconds(0.5f);
    tapStart();
    ASSERT_TRUE(runUntil(gameManager::State::win, 30.f)) << "the hero reaches the finish and wins";
    EXPECT_GE(uiManager::Instance->_upPanelUi->fillImage->fillAmount, 1.f);
    EXPECT_EQ(readSave(),
              R"({"mainLevel":1,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    const std::vector<std::string> reports = analyticsLines();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(
        reports[0],
        R"({"event":"level_start","params":{"level_number":1,"level_count":1,"level_random":0}})");
    EXPECT_EQ(reports[1], R"({"progression":"start","level":"1","score":0})");
    EXPECT_EQ(
        reports[2],
        R"({"event":"level_finish","params":{"level_number":1,"level_count":1,"level_random":0,"money":0,"win":true}})");
    EXPECT_EQ(reports[3], R"({"progression":"complete","level":"1","score":0})");

    seconds(1.f);
    tap(widgetCenter("ui/winPage/continueButton"));
    frames(1);
    EXPECT_EQ(gm().myState, gameManager::State::wait);
    EXPECT_EQ(label(), "LEVEL 2");
    EXPECT_EQ(levelManager::Instance->curLevel, progression()->allLevelsMain[1].load());
    EXPECT_TRUE(uiManager::Instance->_tutorPageUi->runTutorIsActive);
    tapStart();
    EXPECT_EQ(analyticsLines().back(), R"({"progression":"start","level":"2","score":0})");
    const auto log = engine::Log::stopCapture();
    // The hero's own state changes mark the level's life in the log.
    std::vector<std::string> states;
    for (const auto& l : log)
        if (l.find("HERO SET STATE") != std::string::npos)
            states.push_back(l.substr(l.find("HERO")));
    EXPECT_EQ(states, (std::vector<std::string>{"HERO SET STATE move", "HERO SET STATE finish",
                                                "HERO SET STATE move"}));
}

TEST_F(FlowScenario, LostLevelRestartsWithTheSaveFileUntouched) {
    const std::string saved =
        R"({"mainLevel":1,"money":12,"finishItemsOpen":0,"lastItemMoneySpend":0})";
    writeSave(saved);
    loadMain(0);
    replaceMainLevel(1, level("straight"));
    frames(1);
    tapStart();
    seconds(1.f);
    gm()._hero->SetState(hero::State::loose);
    ASSERT_TRUE(runUntil(gameManager::State::loose, 2.f));
    EXPECT_TRUE(uiManager::Instance->loosePageObj->activeSelf());
    EXPECT_EQ(analyticsLines().back(), R"({"progression":"fail","level":"2","score":12})");
    tap(widgetCenter("ui/loosePage/restartButton"));
    frames(1);
    EXPECT_EQ(readSave(), saved);
    EXPECT_EQ(label(), "LEVEL 2");
    EXPECT_EQ(gm().myState, gameManager::State::wait);
}

TEST_F(FlowScenario, PastTheMainListTheGameGoesOnWithPoolLevels) {
    const std::size_t count = progression()->allLevelsMain.size();
    writeSave(fmt::format(R"({{"mainLevel":{}}})", count - 1));
    loadMain(0);
    replaceMainLevel(count - 1, level("straight"));
    frames(1);
    tapStart();
    ASSERT_TRUE(runUntil(gameManager::State::win, 30.f));
    tap(widgetCenter("ui/winPage/continueButton"));
    frames(1);
    EXPECT_EQ(label(), fmt::format("LEVEL {}", count + 1));
    EXPECT_TRUE(levelManager::Instance->inRandom);
    tapStart();
    const std::string start = analyticsLines()[analyticsLines().size() - 2];
    EXPECT_EQ(
        start,
        fmt::format(
            R"({{"event":"level_start","params":{{"level_number":{},"level_count":{},"level_random":1}}}})",
            levelManager::Instance->originalLevelNumb + 1, count + 1));
}

}  // namespace
