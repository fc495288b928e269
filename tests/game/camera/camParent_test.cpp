// The camera rig: zoom with the stack, follow per axis, rotation rates, set views, first person,
// field of view and confetti.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/look/Camera.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/tutorPageUI.h"
#include "support/HeroFixture.h"

namespace {

// Euler angles the same up to whole turns.
::testing::AssertionResult anglesNear(const glm::vec3& a, const glm::vec3& b, float tol) {
    // Each axis is compared by its shortest turn, so 350 and -10 count as equal. Two different
    // triples that describe the same rotation still fail.
    for (int i = 0; i < 3; ++i)
        if (std::abs(engine::deltaAngle(a[i], b[i])) > tol)
            return ::testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                   << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

// The two zoom poses sit at stack counts 0 and 100, so a count reads as a percentage of the way
// between them. The base SetUp has to run first, because it provides the settings, camera and hero
// changed here.
struct CamRigTest : HeroFixture {
    void SetUp() override {
        HeroFixture::SetUp();
        settings->zoomCameraInPos = {0.f, 8.f, -8.f};
        settings->zoomCameraInEul = {30.f, 0.f, 0.f};
        settings->zoomCameraOutPos = {0.f, 20.f, -20.f};
        settings->zoomCameraOutEul = {50.f, 10.f, 0.f};
        settings->stackCountZoomOut = 100.f;
        cam->smoothInChild = false;
        h->myState = hero::State::shooter;  // a hero that leaves the camera alone
    }
    engine::Node& camNode() { return *cam->camNode(); }
    // The hero's state leaves the zoom alone, so the test calls it by hand before each frame. At
    // 2/60 of the gap a step, 600 steps leave (29/30)^600, about 1.5e-9 of it, far inside the
    // tolerances.
    void settleZoom(int count) {
        for (int i = 0; i < 600; ++i) {
            cam->ZoomLerpUpdate(count);
            frames(1);
        }
    }
};

TEST_F(CamRigTest, ZoomSettlesOnThePoseForTheStackHeight) {
    settleZoom(0);
    EXPECT_TRUE(vecNear(camNode().localPosition(), {0.f, 8.f, -8.f}, 1e-3f));
    EXPECT_TRUE(anglesNear(camNode().localEuler(), {30.f, 0.f, 0.f}, 1e-2f));
    // 50 of 100 is halfway: height (8 + 20) / 2 = 14, pitch (30 + 50) / 2 = 40 and yaw 5.
    settleZoom(50);
    EXPECT_TRUE(vecNear(camNode().localPosition(), {0.f, 14.f, -14.f}, 1e-3f));
    EXPECT_TRUE(anglesNear(camNode().localEuler(), {40.f, 5.f, 0.f}, 1e-2f));
    // A count past stackCountZoomOut stops at the far pose. Without that limit 250 would give a
    // height of 8 + 2.5 × 12 = 38.
    settleZoom(250);
    EXPECT_TRUE(vecNear(camNode().localPosition(), {0.f, 20.f, -20.f}, 1e-3f));
    EXPECT_TRUE(anglesNear(camNode().localEuler(), {50.f, 10.f, 0.f}, 1e-2f));

    // One step covers the fraction 2 × dt of the gap.
    camNode().setLocalPosition({0.f, 8.f, -8.f});
    frames(1);
    // The gap is 12 on y and z, so one step moves 12 / 30 = 0.4, to (0, 8.4, -8.4).
    cam->ZoomLerpUpdate(100);
    EXPECT_TRUE(vecNear(camNode().localPosition(),
                        glm::vec3(0.f, 8.f, -8.f) + glm::vec3(0.f, 12.f, -12.f) / 30.f));
}

// A goal just past 0 from an angle just below 360 is 20 degrees away, not 340.
TEST_F(CamRigTest, ZoomTurnsTheShortWayAcrossZero) {
    struct Case {
        float from, goal;
    };
    // Both directions are tried: 10 to 350 is a turn of -20 and 350 to 10 a turn of +20.
    for (const Case c : {Case{10.f, 350.f}, Case{350.f, 10.f}}) {
        SCOPED_TRACE(c.from);
        settings->zoomCameraInEul = {30.f, c.goal, 0.f};
        // Pitch starts at its goal, so yaw is the only angle that moves.
        camNode().setLocalEuler({30.f, c.from, 0.f});
        frames(1);
        cam->ZoomLerpUpdate(0);
        // The step keeps its sign. From 10 towards 350 it should be -20 / 30, about -0.67; going
        // the long way would give +340 / 30, about 11.3.
        const float step = engine::deltaAngle(c.from, camNode().localEuler().y);
        EXPECT_NEAR(step, engine::deltaAngle(c.from, c.goal) * 2.f * kFrame, 1e-3f);
        settleZoom(0);
        EXPECT_NEAR(engine::deltaAngle(camNode().localEuler().y, c.goal), 0.f, 1e-2f);
    }
}

TEST_F(CamRigTest, WaitingHeroDrivesTheZoom) {
    // Nothing in this test calls the zoom. In the wait state the hero has to do it each frame with
    // its own stack, here enough for the far pose.
    h->myState = hero::State::wait;
    prepare(100);
    frames(600);
    EXPECT_TRUE(vecNear(camNode().localPosition(), {0.f, 20.f, -20.f}, 1e-3f));
}

TEST_F(CamRigTest, FollowsPerAxis) {
    prepare(0);
    // With its x follow off the rig keeps x = 5, while y and z take the hero's values in a single
    // frame, with no easing.
    cam->followXP = false;
    cam->node().setPosition({5.f, 0.f, 0.f});
    h->node().setPosition({2.f, 1.f, 30.f});
    frames(1);
    EXPECT_TRUE(vecNear(cam->node().position(), {5.f, 1.f, 30.f}));

    cam->followXP = true;
    // The easing runs on target.x and not on the node's position, which is still 5. Starting it
    // from 0 makes the expected x 2 × 8 / 60, about 0.267, times the multiplier.
    cam->target.x = 0.f;
    frames(1);
    // Eases towards xFollowMultiplier × x at rate 8.
    EXPECT_NEAR(cam->node().position().x, cam->xFollowMultiplier * 2.f * 8.f * kFrame, 1e-5f);
}

TEST_F(CamRigTest, SmoothFollowUsesThePhysicsStep) {
    prepare(0);
    cam->smoothFollow = true;
    cam->node().setPosition(glm::vec3(0.f));
    h->node().setPosition({0.f, 0.f, 10.f});
    frames(1);
    // One frame covers fixedDeltaTime × 4 of the gap of 10. The frame's own length does not enter
    // into it.
    EXPECT_NEAR(cam->node().position().z, 10.f * world.time.fixedDeltaTime * 4.f, 1e-4f);
}

TEST_F(CamRigTest, RotationRateGrowsWithTheGap) {
    prepare(0);
    cam->followPosition = false;
    cam->followRotation = true;
    cam->followXR = cam->followYR = cam->followZR = true;
    struct Row {
        float gap;
        float rate;
    };
    // The rate is the gap divided by 10, held between 1 and 11: 5 degrees is raised to 1, 60 gives
    // 6, and 150 is cut from 15 to 11.
    for (const Row row :
         {Row{5.f, 1.f}, Row{10.f, 1.f}, Row{60.f, 6.f}, Row{110.f, 11.f}, Row{150.f, 11.f}}) {
        SCOPED_TRACE(row.gap);
        // Each row starts again from no rotation, so the gap is the row's own and not what the
        // previous row left.
        cam->node().setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        const glm::quat goal = engine::eulerToQuat({0.f, row.gap, 0.f});
        h->node().setRotation(goal);
        frames(1);
        const float t = row.rate * kFrame;
        // This is a normalized linear blend written out from the identity (w = 1, the rest 0). For
        // a gap of 60 the fraction t is 6 / 60 = 0.1.
        const glm::quat expected =
            glm::normalize(glm::quat(1.f - t + goal.w * t, goal.x * t, goal.y * t, goal.z * t));
        // A quaternion and its negative are the same rotation, so the dot product is compared
        // without its sign.
        EXPECT_NEAR(std::fabs(glm::dot(cam->node().rotation(), expected)), 1.f, 1e-6f);
    }
}

TEST_F(CamRigTest, YawOnlyFollowIgnoresPitchAndRoll) {
    prepare(0);
    cam->followPosition = false;
    cam->followRotation = true;
    cam->followYR = true;
    cam->followXR = cam->followZR = false;
    h->node().setRotation(engine::eulerToQuat({30.f, 70.f, 20.f}));
    frames(600);
    const glm::quat q = cam->node().rotation();
    EXPECT_NEAR(q.x, 0.f, 1e-6f);
    EXPECT_NEAR(q.z, 0.f, 1e-6f);
    // A pure yaw has only y and w. The bound of 0.1 asks for a turn of more than about 11.5
    // degrees, which shows that the yaw was followed at all; the full 70 would give about 0.57.
    EXPECT_GT(std::fabs(q.y), 0.1f);
}

TEST_F(CamRigTest, MoveLocalCamReachesThePose) {
    engine::Log::startCapture();
    cam->MoveLocalCam({1.f, 2.f, 3.f}, {10.f, 20.f, 0.f}, 0.5f);
    EXPECT_TRUE(engine::Log::contains("MOVE LOC CAM"));
    engine::Log::stopCapture();
    // Half a second is 30 frames; the extra one covers rounding in the summed frame times.
    frames(31);
    EXPECT_TRUE(vecNear(camNode().localPosition(), {1.f, 2.f, 3.f}));
    EXPECT_TRUE(vecNear(camNode().localEuler(), {10.f, 20.f, 0.f}, 1e-3f));
}

TEST_F(CamRigTest, ChangeFovEasesToTheGoal) {
    prepare(0);
    auto* c = camNode().object().get<engine::Camera>();
    ASSERT_FLOAT_EQ(c->fieldOfView, 60.f);
    cam->ChangeFOV(75.f, 1.f);  // the first step already counts a frame
    // With the step made by the call this is 30 of 60 frames. The change is linear, so halfway is
    // (60 + 75) / 2 = 67.5.
    frames(29);
    EXPECT_NEAR(c->fieldOfView, 67.5f, 1e-3f);
    frames(31);
    EXPECT_FLOAT_EQ(c->fieldOfView, 75.f);
    // A duration of 0 sets the goal within the call, with no frame needed.
    cam->ChangeFOV(40.f, 0.f);
    EXPECT_FLOAT_EQ(c->fieldOfView, 40.f);
}

TEST_F(CamRigTest, ShooterNewEntryChangesTheFieldOfView) {
    prepare(0);
    // Entering the state starts the change by itself; 61 frames are enough for it to end.
    h->SetState(hero::State::shooterNew);
    frames(61);
    EXPECT_FLOAT_EQ(camNode().object().get<engine::Camera>()->fieldOfView, 75.f);
}

TEST_F(CamRigTest, FirstPersonFlightThenFollowsThePoint) {
    prepare(0);
    engine::Object& point = world.scene.create("fpsPoint");
    point.node().setPosition({3.f, 4.f, 50.f});
    point.node().setEuler({0.f, 90.f, 0.f});
    engine::Log::startCapture();
    // The label has to be showing beforehand, or finding it hidden later would prove nothing.
    ASSERT_TRUE(h->textObj && h->textObj->activeSelf());
    cam->ChangeToFPS(&point.node());
    EXPECT_TRUE(engine::Log::contains("CHANGE TO FPS"));
    EXPECT_TRUE(cam->inFps);
    EXPECT_FALSE(h->textObj->activeSelf()) << "the count label leaves the first-person view";
    EXPECT_FALSE(cam->followPosition);
    // The flight takes 1.5 s, which is 90 frames. Control is handed over on the last of them and
    // not on the 89th.
    frames(89);
    EXPECT_FALSE(cam->inFinishShoot);
    frames(1);
    EXPECT_TRUE(engine::Log::contains("FIN FPS MOVE"));
    engine::Log::stopCapture();
    EXPECT_TRUE(cam->inFinishShoot);
    EXPECT_TRUE(cam->followPosition && cam->followRotation && cam->followXR && cam->followYR);
    // From arrival the rig follows the point instead of the hero, in position and in rotation.
    EXPECT_EQ(cam->followObject.get(), &point);
    EXPECT_TRUE(vecNear(cam->node().position(), {3.f, 4.f, 50.f}));
    EXPECT_TRUE(vecNear(camNode().localPosition(), glm::vec3(0.f)));
    // The x follow now takes the point's x directly.
    cam->followXP = true;
    point.node().setPosition({-2.f, 4.f, 50.f});
    frames(1);
    EXPECT_FLOAT_EQ(cam->node().position().x, -2.f);
}

TEST_F(CamRigTest, FirstPersonHandsControlToTheLevelsShootingRange) {
    prepare(0);
    engine::Object& lvl = world.scene.create("level");
    auto& lp = lvl.add<levelPrefab>();
    lp.myFinishType = levelPrefab::FinishType::fps;
    engine::Object& rangeObj = world.scene.create("range", &lvl.node());
    lp._finishShootingRange = &rangeObj.add<finishShootingRange>();
    // The level has to be in place before the flight ends, since the range that takes control is
    // reached through it.
    lm->_levelPrefab = &lp;
    engine::Object& point = world.scene.create("fpsPoint", &rangeObj.node());
    cam->ChangeToFPS(&point.node());
    frames(90);
    EXPECT_TRUE(lp._finishShootingRange->underControl);
    EXPECT_TRUE(cam->node().parent() == nullptr);
}

// The aiming hint appears on arrival in first person on the first two levels only.
TEST_F(CamRigTest, FirstPersonShowsTheAimingHintOnTheFirstTwoLevels) {
    engine::Object& page = world.scene.create("tutor");
    tutorPageUI& tutor = page.add<tutorPageUI>();
    ui->_tutorPageUi = &tutor;
    for (const auto& [mainLevel, shown] :
         {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
        SCOPED_TRACE(mainLevel);
        playerManager::Instance->mainLevel = mainLevel;
        // The flag is cleared for each level; otherwise level 2 would still read the true left by
        // level 1.
        tutor.shootTutorIsActive = false;
        // Calling the arrival step directly skips the 90 frames of flight.
        cam->FinFPSMove();
        EXPECT_EQ(tutor.shootTutorIsActive, shown);
    }
}

TEST_F(CamRigTest, ConfettiOnWin) {
    ASSERT_TRUE(cam->confettiObj);
    // The confetti exists from the start but is switched off, so winning only has to activate it.
    EXPECT_FALSE(cam->confettiObj->activeSelf());
    cam->ActivateConfetti();
    EXPECT_TRUE(cam->confettiObj->activeSelf());
}

}  // namespace
