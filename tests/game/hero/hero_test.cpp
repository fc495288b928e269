// The hero's states, forward run, steering and sideways limits.
#include <gtest/gtest.h>

#include "support/HeroFixture.h"
#include "support/heroInspector.h"

namespace {

struct HeroStateTest : HeroFixture {
    void startRun(int n = 5) {
        gm->SetStartValues();
        prepare(n);
        ui->OnPressStart.fire();
    }
};

TEST_F(HeroStateTest, WaitsForStartThenRunsAtTheAuthoredSpeed) {
    prepare(5);
    frames(60);
    EXPECT_EQ(h->myState, hero::State::wait);
    EXPECT_EQ(h->node().position(), glm::vec3(0.f));

    engine::Log::startCapture();
    gm->SetStartValues();
    ui->OnPressStart.fire();
    EXPECT_TRUE(engine::Log::contains("HERO SET STATE move"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_EQ(gm->myState, gameManager::State::play);

    // The target runs ahead at followSpeed / 2; the hero follows it by dt × followSpeed.
    float target = 0.f, z = 0.f;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        target += kFrame * settings->followSpeed * 0.5f;
        z = z + (target - z) * (kFrame * settings->followSpeed);
    }
    EXPECT_NEAR((h->*heroInspector::moveDistance), 10.f, 1e-4f);
    EXPECT_NEAR(h->node().position().z, z, 1e-4f);
    EXPECT_FLOAT_EQ(h->node().position().x, 0.f);
    // A second start press is not heard: the hero unsubscribed itself.
    h->SetState(hero::State::escalator);
    ui->OnPressStart.fire();
    EXPECT_EQ(h->myState, hero::State::escalator);
}

TEST_F(HeroStateTest, FullDragAimsAtTheLimitAndLiftingLeavesTheHeroWhereItIs) {
    settings->positionXOffset = 6.f;  // wider than xMoveLimit 4
    startRun();
    im->OnStartTouch.fire();
    im->OnHorTouch.fire(1.f);
    frames(1);
    EXPECT_FLOAT_EQ((h->*heroInspector::nextPos).x, 4.f);
    frames(300);
    EXPECT_NEAR(h->node().position().x, 4.f, 1e-3f);

    im->OnStopTouch.fire();
    const float x = h->node().position().x;
    EXPECT_FLOAT_EQ((h->*heroInspector::startX), x);
    EXPECT_FLOAT_EQ((h->*heroInspector::inputOffset), 0.f);
    frames(30);
    EXPECT_NEAR(h->node().position().x, x, 1e-4f);

    // A new drag steers relative to where the hero is.
    im->OnStartTouch.fire();
    im->OnHorTouch.fire(-0.5f);
    frames(1);
    EXPECT_FLOAT_EQ((h->*heroInspector::nextPos).x, x - 3.f);
}

// A wall zone pushes the hero aside while no finger is down; a touch there must steer from where
// the hero now is, so when the wall ends the hero does not slide back to where it was lifted.
TEST_F(HeroStateTest, AFingerDownSteersFromWhereTheHeroIsNow) {
    startRun();
    im->OnStartTouch.fire();
    im->OnHorTouch.fire(-1.f);
    frames(300);
    im->OnStopTouch.fire();
    ASSERT_NEAR((h->*heroInspector::startX), -3.f, 1e-3f);
    h->EnterWallTrigger(true);
    frames(300);
    ASSERT_NEAR(h->node().position().x, 1.f, 1e-3f);

    im->OnStartTouch.fire();  // the finger goes down and stays still
    im->OnHorTouch.fire(0.f);
    EXPECT_NEAR((h->*heroInspector::startX), 1.f, 1e-3f);
    h->ExitWallTrigger();
    frames(120);
    EXPECT_NEAR(h->node().position().x, 1.f, 1e-3f);
}

// The ride moves the hero under a finger that may still be down: the drag is measured afresh
// from there, so the end of the ride does not throw the hero sideways by the old drag.
TEST_F(HeroStateTest, AnEscalatorMeasuresAHeldDragAfresh) {
    startRun();
    world.input.setScreenSize({1080.f, 1920.f});
    world.input.press({540.f, 960.f});
    frames(1);
    world.input.move(
        {540.f + 1080.f / settings->widthScreenDivider, 960.f});  // full steering right
    frames(1);
    ASSERT_FLOAT_EQ((h->*heroInspector::inputOffset), settings->positionXOffset);
    h->SetState(hero::State::escalator);
    frames(1);  // the finger has not moved
    EXPECT_FLOAT_EQ((h->*heroInspector::inputOffset), 0.f);
    EXPECT_EQ(im->raznica, glm::vec2(0.f));
    h->FinEscalator();
    const float x = h->node().position().x;
    frames(60);
    EXPECT_NEAR(h->node().position().x, x, 1e-3f);
}

TEST_F(HeroStateTest, GateModeDriftsToTheCentreAndIgnoresTheDrag) {
    startRun();
    im->OnHorTouch.fire(1.f);
    frames(1);
    h->inGates = true;
    const float before = (h->*heroInspector::nextPos).x;
    frames(1);
    EXPECT_FLOAT_EQ((h->*heroInspector::nextPos).x, before * (1.f - kFrame * 5.f));
}

TEST_F(HeroStateTest, WallZonesNarrowTheLimitsAndTheExitEasesThemBack) {
    startRun();
    engine::Log::startCapture();
    h->EnterWallTrigger(true);
    EXPECT_TRUE(engine::Log::contains("ENTER WALL TRIIGER LR True"));
    EXPECT_FLOAT_EQ((h->*heroInspector::minXLimit), 1.f);
    EXPECT_FLOAT_EQ((h->*heroInspector::maxXLimit), 4.f);
    im->OnHorTouch.fire(-1.f);
    frames(1);
    EXPECT_FLOAT_EQ((h->*heroInspector::nextPos).x, 1.f);

    h->ExitWallTrigger();
    EXPECT_TRUE(engine::Log::contains("EXIT WALL TRIGGER"));
    engine::Log::stopCapture();
    // The first step runs at once and already counts one frame.
    EXPECT_FLOAT_EQ((h->*heroInspector::minXLimit), engine::lerp(1.f, -4.f, 1.f / 30));
    frames(14);
    EXPECT_NEAR((h->*heroInspector::minXLimit), engine::lerp(1.f, -4.f, 0.5f), 1e-4f);
    frames(15);
    EXPECT_FLOAT_EQ((h->*heroInspector::minXLimit), -4.f);
    EXPECT_FLOAT_EQ((h->*heroInspector::maxXLimit), 4.f);

    // A wall entered during the easing stops it and applies at once.
    h->ExitWallTrigger();
    frames(5);
    h->EnterWallTrigger(false);
    frames(40);
    EXPECT_FLOAT_EQ((h->*heroInspector::minXLimit), -4.f);
    EXPECT_FLOAT_EQ((h->*heroInspector::maxXLimit), -1.f);
}

TEST_F(HeroStateTest, EscalatorRideSettlesOnItsOriginAndTheEndReanchorsTheLimits) {
    startRun();
    engine::Object& esc = world.scene.create("escalator");
    esc.node().setPosition({2.f, 3.f, 10.f});
    h->node().setParent(&esc.node(), true);
    h->SetState(hero::State::escalator);
    EXPECT_TRUE(cam->followXP);
    const glm::vec3 lp = h->node().localPosition();
    frames(1);
    EXPECT_TRUE(vecNear(h->node().localPosition(), lp * (1.f - 8.f * kFrame)));

    h->node().setParent(nullptr, true);
    h->node().setPosition({2.f, 0.f, 10.f});
    h->FinEscalator();
    EXPECT_TRUE(h->alreadyEscalate);
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_FALSE(cam->followXP);  // the ride's end turns the x follow off, whatever was authored
    EXPECT_FLOAT_EQ((h->*heroInspector::startX), 2.f);
    EXPECT_FLOAT_EQ((h->*heroInspector::minXLimit), -2.f);
    EXPECT_FLOAT_EQ((h->*heroInspector::maxXLimit), 6.f);
}

TEST_F(HeroStateTest, RampRideLeavesTheMotionToTheRamp) {
    startRun();
    h->inRampa = true;
    h->node().setLocalPosition({1.f, 2.f, 3.f});
    h->SetState(hero::State::escalator);
    frames(10);
    EXPECT_EQ(h->node().localPosition(), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(HeroStateTest, FinishWinsAndLooseLosesOnRealTime) {
    startRun();
    world.time.timeScale = 0.25f;  // the delays ignore the time scale
    h->SetState(hero::State::finish);
    frames(59);
    EXPECT_EQ(gm->myState, gameManager::State::play);
    frames(1);
    EXPECT_EQ(gm->myState, gameManager::State::win);
}

TEST_F(HeroStateTest, LooseLosesHalfASecondLaterAndRefreshesTheLabel) {
    startRun(3);
    h->myCountText->text = "stale";
    h->SetState(hero::State::loose);
    EXPECT_EQ(h->myCountText->text, "3");
    frames(29);
    EXPECT_EQ(gm->myState, gameManager::State::play);
    frames(1);
    EXPECT_EQ(gm->myState, gameManager::State::loose);
}

TEST_F(HeroStateTest, EnteringAStateAgainRunsItsEntryAgain) {
    startRun();
    engine::Log::startCapture();
    h->SetState(hero::State::loose);
    h->SetState(hero::State::loose);
    frames(30);
    int asks = 0;
    for (const auto& l : engine::Log::captured())
        asks += l.find("HERO SET STATE loose") != std::string::npos;
    EXPECT_EQ(asks, 2);
    // The game manager hears both delayed losses; the second finds the game already lost.
    EXPECT_TRUE(engine::Log::contains("GAME ALREADY loose"));
    engine::Log::stopCapture();
}

TEST_F(HeroStateTest, FlyingWithAnEmptyStackLosesOnce) {
    startRun(0);
    h->SetState(hero::State::fly);
    (h->*heroInspector::inFly) = true;  // as when the hop into the zone has finished
    engine::Log::startCapture();
    frames(1);
    EXPECT_EQ(h->myState, hero::State::loose);
    frames(40);
    int looses = 0;
    for (const auto& l : engine::Log::captured())
        looses += l.find("HERO SET STATE loose") != std::string::npos;
    engine::Log::stopCapture();
    EXPECT_EQ(looses, 1);
    EXPECT_EQ(gm->myState, gameManager::State::loose);
}

TEST_F(HeroStateTest, FlyStepAimsAheadAndGrowsTheTrail) {
    startRun(5);
    h->SetState(hero::State::fly);
    (h->*heroInspector::inFly) = true;
    const glm::vec3 p = h->node().position();
    frames(1);
    EXPECT_FLOAT_EQ((h->*heroInspector::nextPos).z, p.z + 2.f * settings->positionZOffset);
    EXPECT_FLOAT_EQ((h->*heroInspector::zFlyBendCoef), kFrame);
    EXPECT_EQ(h->myState, hero::State::fly);
}

TEST_F(HeroStateTest, LadderEntryResetsTheClimbAndMovesTheCamera) {
    settings->ladderCamPos = {0.f, 5.f, -3.f};
    settings->ladderCamEul = {20.f, 0.f, 0.f};
    startRun();
    (h->*heroInspector::ladderDistance) = 7.f;
    h->SetState(hero::State::ladder);
    EXPECT_FLOAT_EQ((h->*heroInspector::ladderDistance), 0.f);
    frames(30);
    EXPECT_TRUE(vecNear(cam->camNode()->localPosition(), settings->ladderCamPos));
}

}  // namespace
