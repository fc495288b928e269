// The small visual components: outline highlight, floating number, one-shot timer, turntable,
// follower and IK weight bridge.
#include <gtest/gtest.h>

#include "engine/anim/IkSolver.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/look/Camera.h"
#include "engine/look/Outline.h"
#include "engine/look/WorldText.h"
#include "game/camera/FallowTarget.h"
#include "game/camera/SpinObj.h"
#include "game/camera/ikAnimTransiction.h"
#include "game/camera/myHighlightController.h"
#include "game/camera/numberPrefab.h"
#include "game/camera/oneShot.h"
#include "game/camera/worldText.h"
#include "support/Frame.h"

namespace {

using engine_test::kFrame;

// The test framework builds a new fixture for each test, so no object, key press or clock time
// carries over from one test to the next.
struct EffectsTest : ::testing::Test {
    engine::World world;
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
};

TEST_F(EffectsTest, FloatingNumberRisesFortyUnitsInFiveSecondsThenGoes) {
    engine::Object& o = world.scene.create("number");
    o.node().setPosition({0.f, 2.f, 0.f});
    auto& text = o.add<engine::WorldText>();
    auto& num = o.add<numberPrefab>();
    num.myText = &text;
    num.Init("x2", false);
    EXPECT_EQ(text.text, "x2");
    EXPECT_EQ(text.color, engine::Color(0.f, 1.f, 0.f, 1.f));
    // The handle turns false once the object is destroyed, so the end can be checked without
    // touching the object itself.
    engine::Handle<engine::Object> h(&o);
    // 150 frames are 2.5 s. At 40 / 5 = 8 units a second that is a rise of 20, from 2 to 22.
    frames(150);
    EXPECT_NEAR(o.node().position().y, 22.f, 1e-3f);
    // 298 frames in all, about 4.97 s, so the number is still there.
    frames(148);
    EXPECT_TRUE(h);
    frames(3);  // gone on the first frame past 5 s (the summed frame times may reach it one early)
    EXPECT_FALSE(h);
}

TEST_F(EffectsTest, FloatingNumberFromAnInteger) {
    engine::Object& o = world.scene.create("number");
    auto& text = o.add<engine::WorldText>();
    auto& num = o.add<numberPrefab>();
    num.myText = &text;
    // Zero counts as a gain: it gets a plus sign and green. A negative number brings its own minus
    // sign and turns red.
    num.Init(0);
    EXPECT_EQ(text.text, "+0");
    EXPECT_EQ(text.color, engine::Color(0.f, 1.f, 0.f, 1.f));
    num.Init(-3);
    EXPECT_EQ(text.text, "-3");
    EXPECT_EQ(text.color, engine::Color(1.f, 0.f, 0.f, 1.f));
    // The text overload takes its colour from the flag and does not read the sign in the text;
    // "x2" with false is green.
    num.Init("-7", true);
    EXPECT_EQ(text.color, engine::Color(1.f, 0.f, 0.f, 1.f));
}

TEST_F(EffectsTest, OutlinePulsesAndChangesColour) {
    engine::Object& o = world.scene.create("item");
    auto& outline = o.add<engine::Outline>();
    auto& hl = o.add<myHighlightController>();
    // The controller finds the outline on its own object, which takes a frame.
    frames(1);
    EXPECT_EQ(hl._effect.get(), &outline);
    const engine::Color red(1.f, 0.f, 0.f, 1.f);
    engine::Log::startCapture();
    hl.ActivateOtline(true, red);
    EXPECT_TRUE(engine::Log::contains("HIGHLIGHT ACTIVATE OULTINE True COL "));
    EXPECT_TRUE(outline.enabled());
    EXPECT_EQ(outline.color, red);
    frames(15);  // a quarter period: halfway to the thickest
    EXPECT_NEAR(outline.width, 2.f, 1e-3f);
    // The width swings between 1 and 3 with 60 frames to a full pulse, so 30 frames in it is at
    // its thickest.
    frames(15);
    EXPECT_NEAR(outline.width, 3.f, 0.07f);
    frames(27);  // back near the thinnest
    const float thin = outline.width;
    // The width has to be well away from 3 here, or the later jump to exactly 3 would not show.
    ASSERT_LT(thin, 1.5f);

    // The same colour again changes nothing.
    engine::Log::stopCapture();
    // Capture is restarted so that the log begins empty and any line written by the next call
    // would be noticed.
    engine::Log::startCapture();
    // The colour is compared first, so the false that would end the pulse has no effect when the
    // colour is unchanged.
    hl.ChangeOutlineColor(red, false);
    EXPECT_TRUE(engine::Log::captured().empty());
    EXPECT_TRUE(hl.pulse);
    EXPECT_FLOAT_EQ(outline.width, thin);
    const engine::Color green(0.f, 1.f, 0.f, 1.f);
    // A new colour with false ends the pulse and fixes the width at its thickest, 3, where it
    // stays in later frames.
    hl.ChangeOutlineColor(green, false);
    EXPECT_TRUE(engine::Log::contains("HIGHLIGHT CHANGE OULTINE COLOR "));
    engine::Log::stopCapture();
    EXPECT_FALSE(hl.pulse);
    EXPECT_FLOAT_EQ(outline.width, 3.f);
    frames(10);
    EXPECT_FLOAT_EQ(outline.width, 3.f);
    hl.ActivateOtline(false);
    EXPECT_FALSE(outline.enabled());
}

TEST_F(EffectsTest, LabelFacesTheCameraFromWhereverItIs) {
    engine::Object& camObj = world.scene.create("camera");
    camObj.add<engine::Camera>();
    camObj.node().setPosition({0.f, 10.f, -10.f});
    engine::Object& label = world.scene.create("label");
    label.add<worldText>();
    label.node().setPosition({0.f, 0.f, 0.f});
    frames(2);
    // The label's forward points away from the camera, along label minus camera: (0, 0, 0) - (0,
    // 10, -10) = (0, -10, 10).
    const glm::vec3 away = glm::normalize(glm::vec3(0.f, -10.f, 10.f));
    EXPECT_NEAR(glm::dot(label.node().forward(), away), 1.f, 1e-5f);
    camObj.node().setPosition({5.f, 0.f, 0.f});
    frames(1);
    EXPECT_NEAR(glm::dot(label.node().forward(), glm::vec3(-1.f, 0.f, 0.f)), 1.f, 1e-5f);
}

TEST_F(EffectsTest, OneShotRemovesItselfAfterItsDelay) {
    engine::Object& o = world.scene.create("fx");
    o.add<oneShot>()._delay = 0.5f;
    engine::Handle<engine::Object> h(&o);
    // The delay is 30 frames. The checks are at 29 and 31, so rounding in the summed times cannot
    // decide the result.
    frames(29);
    EXPECT_TRUE(h);
    frames(2);
    EXPECT_FALSE(h);
}

TEST_F(EffectsTest, TurntableTurnsOnceInAllWhileRIsHeld) {
    engine::Object& o = world.scene.create("model");
    auto& spin = o.add<SpinObj>();
    frames(5);
    EXPECT_FLOAT_EQ(spin.rotationleft, 360.f);  // not held
    // Pressed once and held, as a keyboard reports it; it stops turning when let go.
    world.input.keyPress("R");
    float turned = 0.f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        // rotation is the turn made in this frame alone, so the sum is the whole angle turned.
        turned += spin.rotation;
    }
    EXPECT_GT(turned, 0.f);
    world.input.keyRelease("R");
    // The frames after the release are not added to the sum. If the model turned during them, the
    // final total would fall short of 360.
    frames(1);
    const float before = spin.rotationleft;
    frames(30);
    EXPECT_FLOAT_EQ(spin.rotationleft, before) << "let go: no more turning";
    world.input.keyPress("R");
    // Just over 40 s of holding the key, enough to use up what is left of the single turn.
    for (int i = 0; i < 40 * 60 + 5; ++i) {
        frames(1);
        turned += spin.rotation;
    }
    EXPECT_NEAR(turned, 360.f, 1e-3f);
    EXPECT_FLOAT_EQ(spin.rotationleft, 0.f);
    // The key is still down, yet nothing turns once the 360 degrees are spent.
    frames(60);
    EXPECT_FLOAT_EQ(spin.rotation, 0.f);
}

TEST_F(EffectsTest, FollowerCopiesThePositionOnly) {
    engine::Object& t = world.scene.create("target");
    engine::Object& f = world.scene.create("follower");
    f.add<FallowTarget>().target = &t.node();
    f.node().setEuler({0.f, 30.f, 0.f});
    t.node().setPosition({1.f, 2.f, 3.f});
    t.node().setEuler({0.f, 90.f, 0.f});
    frames(1);
    EXPECT_EQ(f.node().position(), glm::vec3(1.f, 2.f, 3.f));
    // The follower keeps its own yaw of 30 although the target has turned to 90.
    EXPECT_NEAR(f.node().euler().y, 30.f, 1e-3f);
}

TEST_F(EffectsTest, IkBridgeCopiesTheNineWeights) {
    engine::Object& o = world.scene.create("figure");
    auto& ik = o.add<engine::IkSolver>();
    auto& bridge = o.add<ikAnimTransiction>();
    bridge.myIK = &ik;
    // All nine values differ, so two weights swapped between limbs, or between position and
    // rotation, would fail a check.
    bridge.bodyPosWeight = 0.1f;
    bridge.footLPosWeight = 0.2f;
    bridge.foolLRotWeight = 0.3f;
    bridge.footRPosWeight = 0.4f;
    bridge.foolRRotWeight = 0.5f;
    bridge.handLPosWeight = 0.6f;
    bridge.handLRotWeight = 0.7f;
    bridge.handRPosWeight = 0.8f;
    bridge.handRRotWeight = 0.9f;
    frames(1);
    EXPECT_FLOAT_EQ(ik.positionWeight("body"), 0.1f);
    EXPECT_FLOAT_EQ(ik.positionWeight("leftFoot"), 0.2f);
    EXPECT_FLOAT_EQ(ik.rotationWeight("leftFoot"), 0.3f);
    EXPECT_FLOAT_EQ(ik.positionWeight("rightFoot"), 0.4f);
    EXPECT_FLOAT_EQ(ik.rotationWeight("rightFoot"), 0.5f);
    EXPECT_FLOAT_EQ(ik.positionWeight("leftHand"), 0.6f);
    EXPECT_FLOAT_EQ(ik.rotationWeight("leftHand"), 0.7f);
    EXPECT_FLOAT_EQ(ik.positionWeight("rightHand"), 0.8f);
    EXPECT_FLOAT_EQ(ik.rotationWeight("rightHand"), 0.9f);
}

}  // namespace
