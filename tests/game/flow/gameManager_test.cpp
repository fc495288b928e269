// The game state: the start tap, the level start and finish reports, win and loss, the reload.
#include "game/flow/gameManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/flow/hapticManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct GameStateTest : GameFixture {
    gameManager& gm() { return *gameManager::Instance; }
    uiManager& ui() { return *uiManager::Instance; }
    std::vector<std::string> linesFrom(std::size_t first) {
        auto all = analyticsLines();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
};

TEST_F(GameStateTest, StartTapPlaysAndReportsLevelStartOnce) {
    writeSave(R"({"mainLevel":1,"money":40})");
    loadMain();
    EXPECT_EQ(gm().myState, gameManager::State::wait);
    tapStart();
    EXPECT_EQ(gm().myState, gameManager::State::play);
    EXPECT_EQ(gm().eventParameters.size(), 0u);
    EXPECT_EQ(
        analyticsLines(),
        (std::vector<std::string>{
            R"({"event":"level_start","params":{"level_number":1,"level_count":2,"level_random":0}})",
            R"({"progression":"start","level":"2","score":40})"}));
    // The page is gone and neither start subscriber is left: a second tap starts nothing.
    EXPECT_TRUE(ui().OnPressStart.empty());
    ui().PressStartButton();
    EXPECT_EQ(analyticsLines().size(), 2u);
}

TEST_F(GameStateTest, WinReportsTheLevelPlayedThenAdvancesAndSaves) {
    writeSave(R"({"mainLevel":1,"money":40,"finishItemsOpen":2,"lastItemMoneySpend":5})");
    loadMain();
    tapStart();
    engine::Log::startCapture();
    gm().SetState(gameManager::State::win);
    const auto log = engine::Log::stopCapture();
    EXPECT_EQ(
        linesFrom(2),
        (std::vector<std::string>{
            R"({"event":"level_finish","params":{"level_number":1,"level_count":2,"level_random":0,"money":40,"win":true}})",
            R"({"progression":"complete","level":"2","score":40})"}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("LEVEL FINISH KORVEX EVENT"), std::string::npos);
    EXPECT_NE(log[1].find("SAVE VALUES"), std::string::npos);
    EXPECT_EQ(readSave(),
              R"({"mainLevel":2,"money":40,"finishItemsOpen":2,"lastItemMoneySpend":5})");
    EXPECT_TRUE(ui().winPageObj->activeSelf());
    EXPECT_FALSE(ui().loosePageObj->activeSelf());
    EXPECT_FALSE(ui().sightObj->activeSelf());
    EXPECT_TRUE(gm()._camParent->confettiObj->activeSelf());
    EXPECT_EQ(world->services.recordingHaptics().pulses().size(), 2u) << "start tap and win";
}

TEST_F(GameStateTest, LossReportsFailShowsTheLosePageAndLeavesTheFileByteForByte) {
    const std::string saved = R"({"money":40, "mainLevel":1})";
    writeSave(saved);
    loadMain();
    tapStart();
    playerManager::Instance->finishItemsOpen = 4;  // changed during the level, lost with it
    gm().SetState(gameManager::State::loose);
    EXPECT_EQ(
        linesFrom(2),
        (std::vector<std::string>{
            R"({"event":"level_finish","params":{"level_number":1,"level_count":2,"level_random":0,"money":40,"win":false}})",
            R"({"progression":"fail","level":"2","score":40})"}));
    EXPECT_TRUE(ui().loosePageObj->activeSelf());
    EXPECT_FALSE(ui().winPageObj->activeSelf());
    EXPECT_EQ(readSave(), saved);
}

// The hero asks again when it enters its finish or lose state a second time; only the first
// request may end the level, or the counter would skip a level.
TEST_F(GameStateTest, SecondWinOrLossRequestIsIgnoredAndLogged) {
    struct Case {
        gameManager::State first, second;
    };
    for (const Case& c : {Case{gameManager::State::win, gameManager::State::win},
                          Case{gameManager::State::win, gameManager::State::loose},
                          Case{gameManager::State::loose, gameManager::State::win},
                          Case{gameManager::State::loose, gameManager::State::loose}}) {
        SCOPED_TRACE(static_cast<int>(c.first) * 10 + static_cast<int>(c.second));
        writeSave(R"({"mainLevel":0})");
        loadMain();
        tapStart();
        const std::size_t before = analyticsLines().size();
        gm().SetState(c.first);
        const std::string afterFirst = readSave();
        engine::Log::startCapture();
        gm().SetState(c.second);
        const bool logged = engine::Log::contains("IGNORING SET STATE");
        engine::Log::stopCapture();
        EXPECT_TRUE(logged);
        EXPECT_EQ(gm().myState, c.first);
        EXPECT_EQ(analyticsLines().size(), before + 2)
            << "one finish report and one progression event";
        EXPECT_EQ(readSave(), afterFirst);
        EXPECT_EQ(playerManager::Instance->mainLevel, c.first == gameManager::State::win ? 1 : 0);
    }
}

TEST_F(GameStateTest, HeroFinishingTwiceEndsTheLevelOnce) {
    loadMain(0);
    playDebugLevel(level("straight"));
    frames(1);
    tapStart();
    hero& h = *gm()._hero;
    h.SetState(hero::State::finish);
    seconds(0.5f);
    h.SetState(hero::State::finish);
    seconds(2.f);
    EXPECT_EQ(gm().myState, gameManager::State::win);
    EXPECT_EQ(readSave(),
              R"({"mainLevel":1,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    int finishes = 0;
    for (const auto& l : analyticsLines()) finishes += l.find("level_finish") != std::string::npos;
    EXPECT_EQ(finishes, 1);
}

TEST_F(GameStateTest, LevelEndFunctionsActLikeSetState) {
    loadMain();
    tapStart();
    levelManager::Instance->FinishLevelFunc(123);
    EXPECT_EQ(gm().myState, gameManager::State::win);
    EXPECT_EQ(playerManager::Instance->mainLevel, 1);

    loadMain();
    tapStart();
    levelManager::Instance->LooseLevelFunc();
    EXPECT_EQ(gm().myState, gameManager::State::loose);
}

TEST_F(GameStateTest, StopPlayFiresStopEventUnhooksStartAndEndsRepeatedPulses) {
    loadMain();
    struct Counter {
        int starts = 0, stops = 0;
        void Start() { ++starts; }
        void Stop() { ++stops; }
    } counter;
    gm().OnStartPlayGame.subscribe<Counter, &Counter::Start>(&counter);
    gm().OnStopPlayGame.subscribe<Counter, &Counter::Stop>(&counter);
    tapStart();
    EXPECT_EQ(counter.starts, 1);
    hapticManager::Instance->ActivateLongHaptic(0.3f);
    gm().SetState(gameManager::State::loose);
    EXPECT_EQ(counter.stops, 1);
    EXPECT_FALSE(hapticManager::Instance->longHaptic);
    EXPECT_FALSE((ui().OnPressStart.contains<gameManager, &gameManager::StartPlay>(&gm())));
}

TEST_F(GameStateTest, PageButtonReloadsTheSceneAndNoLongerReachesTheOldManager) {
    loadMain();
    tapStart();
    // A handle, not an address: the new manager may be allocated where the old one was.
    const engine::Handle<gameManager> old(&gm());
    gm().SetState(gameManager::State::win);
    gm().RestartScene();
    EXPECT_TRUE(ui().OnPressContinue.empty());
    EXPECT_TRUE(ui().OnPressRestart.empty());
    frames(2);  // the reload at the end of the first, the start-up chain in the second
    ASSERT_EQ(world->scene.loadCount(), 2);
    tapStart();

    gm().SetState(gameManager::State::win);
    tap(widgetCenter("ui/winPage/continueButton"));  // the reload happens at the end of this frame
    frames(1);                                       // and the start-up chain runs in the next
    ASSERT_TRUE(gameManager::Instance);
    EXPECT_FALSE(old.alive());
    EXPECT_NE(gameManager::Instance.handle().id(), old.id());
    EXPECT_EQ(gm().myState, gameManager::State::wait);
    EXPECT_EQ(ui()._upPanelUi->levelText->text, "LEVEL 3");
    EXPECT_EQ(world->scene.loadCount(), 3);
}

TEST_F(GameStateTest, RestartButtonOnTheLosePagePlaysTheSameLevelAgain) {
    writeSave(R"({"mainLevel":2})");
    loadMain();
    tapStart();
    gm().SetState(gameManager::State::loose);
    tap(widgetCenter("ui/loosePage/restartButton"));
    frames(1);
    EXPECT_EQ(gm().myState, gameManager::State::wait);
    EXPECT_EQ(ui()._upPanelUi->levelText->text, "LEVEL 3");
    EXPECT_EQ(world->scene.loadCount(), 2);
}

}  // namespace
