// Touch input: the steering mapping, the drag vector, the trailing sway value and its easing.
#include "game/flow/inputManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/uiManager.h"
#include "support/GameFixture.h"

namespace {

struct Recorder {
    std::vector<std::string> events;
    std::vector<float> steering;
    std::vector<glm::vec2> drags;
    void Start() { events.push_back("start"); }
    void Stop() { events.push_back("stop"); }
    void Hor(float v) {
        events.push_back("hor");
        steering.push_back(v);
    }
    void Shooter(glm::vec2 v) {
        events.push_back("shooter");
        drags.push_back(v);
    }
};

struct TouchTest : GameFixture {
    Recorder rec;
    inputManager& in() { return *inputManager::Instance; }
    float fullDrag() {  // W / widthScreenDivider
        return kScreen.x / levelManager::Instance->_gameplaySettingsSo->widthScreenDivider;
    }
    void SetUp() override {
        loadMain();
        in().OnStartTouch.subscribe<Recorder, &Recorder::Start>(&rec);
        in().OnStopTouch.subscribe<Recorder, &Recorder::Stop>(&rec);
        in().OnHorTouch.subscribe<Recorder, &Recorder::Hor>(&rec);
        in().OnShooterTouch.subscribe<Recorder, &Recorder::Shooter>(&rec);
    }
    void play() {
        tapStart();
        ASSERT_EQ(gameManager::Instance->myState, gameManager::State::play);
        rec = {};
    }
};

TEST_F(TouchTest, TapsOutsidePlayFireNothing) {
    tapStart();  // the start tap itself happens in wait
    EXPECT_TRUE(rec.events.empty());
    EXPECT_FALSE(in().pressed);
    gameManager::Instance->SetState(gameManager::State::loose);
    tap({300.f, 300.f});
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(TouchTest, DownFrameStartsAtZeroThenDragMapsToSteeringAndLiftStops) {
    play();
    const glm::vec2 at{540.f, 900.f};
    press(at);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "hor", "shooter"}));
    EXPECT_FLOAT_EQ(rec.steering.back(), 0.f);
    EXPECT_EQ(rec.drags.back(), glm::vec2(0.f));
    EXPECT_TRUE(in().pressed);

    const float d = fullDrag();
    struct Case {
        float dx, steering;
    };
    for (const Case& c : {Case{d, 1.f}, Case{2 * d, 1.f}, Case{-d, -1.f}, Case{-2 * d, -1.f},
                          Case{d / 2, 0.5f}, Case{-d / 4, -0.25f}}) {
        move(at + glm::vec2(c.dx, 37.f));
        EXPECT_NEAR(rec.steering.back(), c.steering, 1e-5f) << c.dx;
        EXPECT_EQ(rec.drags.back(), glm::vec2(c.dx, 37.f)) << "the drag is in pixels, unclamped";
    }
    rec.events.clear();
    release();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(in().pressed);
    EXPECT_EQ(in().raznica, glm::vec2(0.f));
}

TEST_F(TouchTest, SwayFallsWhileTheFingerRestsAndEasesToZeroAfterTheLift) {
    play();
    const glm::vec2 at{540.f, 900.f};
    press(at);
    move(at + glm::vec2(fullDrag(), 0.f));
    // The trailing point closes a tenth of the gap each frame (dt × 6), so the lead shrinks by 0.9.
    EXPECT_NEAR(in().floatingXCoef, 1.f, 1e-5f);
    for (int k = 1; k <= 10; ++k) {
        frames(1);
        EXPECT_NEAR(in().floatingXCoef, std::pow(0.9f, static_cast<float>(k)), 1e-4f) << k;
        EXPECT_NEAR(rec.steering.back(), 1.f, 1e-6f) << "steering keeps its value";
    }
    float coef = in().floatingXCoef;
    release();
    for (int k = 0; k < 30; ++k) {
        coef *= 1.f - kFrame * 4.f;
        EXPECT_NEAR(in().floatingXCoef, coef, 1e-5f) << k;
        frames(1);
    }
    EXPECT_GT(in().floatingXCoef, 0.f) << "eases, does not jump";
}

TEST_F(TouchTest, ResetRaznicaMeasuresTheDragAfreshWithoutLifting) {
    play();
    press({540.f, 900.f});
    move({700.f, 900.f});
    EXPECT_GT(rec.steering.back(), 0.f);
    in().ResetRaznica();
    frames(1);
    EXPECT_FLOAT_EQ(rec.steering.back(), 0.f);
    move({640.f, 900.f});
    EXPECT_LT(rec.steering.back(), 0.f);
}

TEST_F(TouchTest, FirstTouchDuringPlayHidesTheTutorials) {
    tutorPageUI& tutor = *uiManager::Instance->_tutorPageUi;
    play();
    tutor.ActivetRunTutor();
    tutor.ActivetShootTutor();
    press({540.f, 900.f});
    EXPECT_FALSE(tutor.runTutorIsActive);
    EXPECT_FALSE(tutor.shootTutorIsActive);
    EXPECT_FALSE(tutor.runTutorObj->activeSelf());
    EXPECT_FALSE(tutor.shootTutorObj->activeSelf());
}

TEST_F(TouchTest, TheAimHintGoesOnceAHeldFingerDragsAndWithTheLevel) {
    tutorPageUI& tutor = *uiManager::Instance->_tutorPageUi;
    play();
    press({540.f, 900.f});
    tutor.ActivetShootTutor();  // the first-person view arrives while the finger is down
    move({550.f, 905.f});
    EXPECT_TRUE(tutor.shootTutorIsActive) << "a tremble is not aiming";
    move({540.f, 960.f});
    EXPECT_FALSE(tutor.shootTutorIsActive);
    tutor.ActivetShootTutor();
    gameManager::Instance->SetState(gameManager::State::win);
    EXPECT_FALSE(tutor.shootTutorObj->activeSelf()) << "the win page stands alone";
}

TEST_F(TouchTest, LeavingPlayWithTheFingerDownFiresNoStop) {
    play();
    press({540.f, 900.f});
    gameManager::Instance->SetState(gameManager::State::win);
    rec.events.clear();
    release();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(in().pressed);
}

}  // namespace
