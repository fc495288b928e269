// The first level played headless: a tap starts the run, the hero runs forward at the authored
// speed and steers with a scripted drag, never past its sideways limits.
#include <gtest/gtest.h>

#include "game/data/gameplaySettingsSO.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"
#include "support/heroInspector.h"

namespace {

struct HeroRunScenario : GameFixture {
    hero& h() { return *gameManager::Instance->_hero; }
    const gameplaySettingsSO& settings() { return *levelManager::Instance->_gameplaySettingsSo; }
};

TEST_F(HeroRunScenario, TapStartsTheRunAndADragSteersWithinTheLimits) {
    loadMain();
    seconds(1.f);
    EXPECT_EQ(h().myState, hero::State::wait);
    EXPECT_FLOAT_EQ(h().node().position().z, 0.f);
    EXPECT_EQ(h().count(), h().startBanknotCount);

    tapStart();
    ASSERT_EQ(h().myState, hero::State::move);
    const float speed = settings().followSpeed * 0.5f;
    const float d0 = (h().*heroInspector::moveDistance);
    seconds(1.f);
    EXPECT_NEAR((h().*heroInspector::moveDistance) - d0, speed, 1e-3f);
    // The hero trails its target by the easing's steady lag.
    const float lag = speed / settings().followSpeed * (1.f - kFrame * settings().followSpeed);
    EXPECT_NEAR(h().node().position().z, (h().*heroInspector::moveDistance) - lag, 1e-3f);
    EXPECT_FLOAT_EQ(h().node().position().x, 0.f);

    // Drag right by twice the full-steering width: the hero aims at the limit and stays there.
    const float lim = settings().xMoveLimit;
    const float full = kScreen.x / settings().widthScreenDivider;
    press({100.f, 600.f});
    frames(1);
    float maxX = 0.f;
    for (int i = 1; i <= 20; ++i) {
        move({100.f + 2.f * full * static_cast<float>(i) / 20.f, 600.f});
        frames(1);
    }
    for (int i = 0; i < 60; ++i) {
        frames(1);
        maxX = std::max(maxX, h().node().position().x);
    }
    EXPECT_LE(maxX, lim + 1e-4f);
    EXPECT_NEAR(h().node().position().x, lim, 1e-2f);

    // Lift the finger: the hero stays where it is; a new drag left steers from there.
    release();
    frames(10);
    const float x = h().node().position().x;
    EXPECT_NEAR(x, lim, 1e-2f);
    press({1000.f, 600.f});
    frames(1);
    move({1000.f - full * 0.5f, 600.f});
    seconds(1.f);
    EXPECT_NEAR(h().node().position().x, x - 0.5f * settings().positionXOffset, 1e-2f);
    // A full drag asks for startX − positionXOffset: from the right limit, the centre.
    move({1000.f - 2.5f * full, 600.f});
    seconds(1.f);
    EXPECT_NEAR(h().node().position().x, lim - settings().positionXOffset, 1e-2f);
    // Two more full drags to the left: the second one is held at the left limit.
    float minX = 0.f;
    for (int drag = 0; drag < 2; ++drag) {
        release();
        frames(1);
        press({1000.f, 600.f});
        frames(1);
        move({1000.f - 2.5f * full, 600.f});
        for (int i = 0; i < 60; ++i) {
            frames(1);
            minX = std::min(minX, h().node().position().x);
        }
    }
    EXPECT_GE(minX, -lim - 1e-4f);
    EXPECT_NEAR(h().node().position().x, -lim, 1e-2f);
    EXPECT_FLOAT_EQ((h().*heroInspector::nextPos).x, -lim);
    EXPECT_EQ(h().myState, hero::State::move);
}

}  // namespace
