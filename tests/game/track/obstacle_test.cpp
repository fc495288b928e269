// Obstacles, low bars, grabbing hands and stair steps.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/look/Renderer.h"
#include "game/track/handTrigger.h"
#include "game/track/heightObstacleTrigger.h"
#include "game/track/obstacleTrigger.h"
#include "game/track/stepTrigger.h"
#include "support/TrackFixture.h"

TEST_F(TrackFixture, ObstacleKnocksItsCountOffTheTopAndBreaks) {
    prepare(12);
    engine::Handle<engine::Object> obstacle =
        &place("templates/track/obstacle.json", {0.f, 0.f, 10.f});
    engine::Log::startCapture();
    putHero({0.f, 0.f, 10.f});
    EXPECT_TRUE(engine::Log::contains("GET HERO IN OBSTACLE count 5 all 12"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->count(), 7);
    EXPECT_FALSE(obstacle);
    EXPECT_NE(find("buff2Effect"), nullptr);
}

TEST_F(TrackFixture, ObstacleTakingTheWholeStackLoses) {
    prepare(4);
    place("templates/track/obstacle.json", {0.f, 0.f, 10.f});
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::loose);
}

namespace {
// The worked bar: parent at track level, model centre 1.5 up, 1 high.
heightObstacleTrigger& barAt(TrackFixture& f, float z) {
    engine::Object& bar = f.place("templates/track/heightObstacle.json", {0.f, 0.f, z});
    f.find("heightObstacle/level")->node().setLocalPosition({0.f, 0.f, 0.f});
    engine::Node& model = f.find("heightObstacle/level/bar")->node();
    model.setLocalPosition({0.f, 1.5f, 0.f});
    model.setLocalScale({8.f, 1.f, 0.3f});
    return *bar.getInChildren<heightObstacleTrigger>();
}
}  // namespace

TEST_F(TrackFixture, BarCountsItsLowerEdgeInBanknotesAndCutsWhatIsAbove) {
    prepare(25);
    heightObstacleTrigger& bar = barAt(*this, 10.f);
    frames(1);
    EXPECT_EQ(bar.myHeightCount, 10);
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 11);
    EXPECT_TRUE(h->alreadyInCut) << "the lock holds while the hero is under the bar";
    removeHero();
    EXPECT_FALSE(h->alreadyInCut);
}

TEST_F(TrackFixture, BarLetsAShortStackThroughButStillLogs) {
    prepare(10);
    barAt(*this, 10.f);
    frames(1);
    engine::Log::startCapture();
    putHero({0.f, 0.f, 10.f});
    EXPECT_TRUE(engine::Log::contains("Height Cut Trigger hero 10 trig 10"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->count(), 10);
}

TEST_F(TrackFixture, BarReleasesALockSetByAnotherOperationWhenLeft) {
    prepare(5);
    barAt(*this, 10.f);
    frames(1);
    putHero({0.f, 0.f, 10.f});
    h->alreadyInCut = true;
    removeHero();
    EXPECT_FALSE(h->alreadyInCut);
}

TEST_F(TrackFixture, BarFadesOnceWhenTheCameraPassesIt) {
    prepare(5);
    heightObstacleTrigger& bar = barAt(*this, 10.f);
    cam->followPosition = false;
    frames(2);
    engine::Renderer& r = *bar._model->object().get<engine::Renderer>();
    const engine::MaterialRef shared = r.material;
    EXPECT_FALSE(bar.alreadyTransparent);
    cam->node().setPosition({0.f, 5.f, 10.01f});
    frames(1);
    ASSERT_TRUE(bar.alreadyTransparent);
    const engine::Material& m = *r.material;
    EXPECT_EQ(m.name, shared->name + " (Instance)");
    EXPECT_EQ(shared->renderQueue, 2000) << "the shared material keeps its look";
    EXPECT_FALSE(shared->isKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    EXPECT_EQ(m.getInt("_SrcBlend"), 1);
    EXPECT_EQ(m.getInt("_DstBlend"), 10);
    EXPECT_EQ(m.getInt("_ZWrite"), 0);
    EXPECT_TRUE(m.isKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    EXPECT_FALSE(m.isKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(m.renderQueue, 3000);
    EXPECT_NEAR(m.color.a, 1.f - (1.f / 60) / 0.2f, 1e-4f);
    frames(6);
    EXPECT_NEAR(m.color.a, 1.f - (7.f / 60) / 0.2f, 1e-4f);
    frames(6);
    EXPECT_EQ(m.color.a, 0.f);
    r.ownMaterial()->color.a = 1.f;
    frames(30);
    EXPECT_EQ(r.material->color.a, 1.f) << "the fade runs once";
}

// The faded look is made ahead from the material the bar draws; one given to the bar after that
// is the one that fades.
TEST_F(TrackFixture, BarFadesTheMaterialItDrawsWhenPassed) {
    prepare(5);
    heightObstacleTrigger& bar = barAt(*this, 10.f);
    cam->followPosition = false;
    frames(2);
    engine::Renderer& r = *bar._model->object().get<engine::Renderer>();
    auto other = std::make_shared<engine::Material>();
    other->name = "other";
    other->color = {0.f, 0.f, 1.f, 1.f};
    r.setMaterial(other);
    cam->node().setPosition({0.f, 5.f, 10.01f});
    frames(1);
    const engine::Material& m = *r.material;
    EXPECT_EQ(m.name, "other (Instance)");
    EXPECT_EQ(m.color.b, 1.f);
    EXPECT_EQ(m.getInt("_DstBlend"), 10);
    EXPECT_EQ(m.renderQueue, 3000);
    EXPECT_EQ(other->renderQueue, 2000);
}

TEST_F(TrackFixture, HandGrabsTheBandCentredOnItsHeight) {
    struct Case {
        float height;  // in banknotes above the hand level
        int count;
        int start;
    };
    for (Case c : {Case{3.f, 4, 1}, Case{3.f, 5, 1}, Case{0.f, 6, 0}}) {
        engine::Object& o = place("templates/track/hand.json", {0.f, 0.f, 10.f});
        handTrigger& hand = *o.getInChildren<handTrigger>();
        hand.myHeightCount = c.count;
        hand.node().setLocalPosition({0.f, c.height * settings->banknotHeight, 0.f});
        frames(1);
        EXPECT_EQ(hand.myHeightStart, c.start) << c.height << " " << c.count;
        world.scene.destroy(o);
        frames(1);
    }
}

TEST_F(TrackFixture, HandCutsItsBandAndWavesButNotUnderTheLockOrForAShortStack) {
    prepare(10);
    engine::Object& o = place("templates/track/hand.json", {0.f, 0.f, 10.f});
    handTrigger& hand = *o.getInChildren<handTrigger>();
    hand.myHeightCount = 4;
    hand.node().setLocalPosition({0.f, 3.f * settings->banknotHeight, 0.f});
    h->alreadyInCut = true;
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 10);
    removeHero();
    h->alreadyInCut = false;
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 6);
    EXPECT_EQ(hand.myAnim->getInteger("animInt"), 1);
    frames(70);  // the hand's own lock release
    removeHero();
    hand.myHeightCount = 6;
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 6) << "a band as tall as the stack is not grabbed";
}

TEST_F(TrackFixture, StepLeavesItsHeightBehindAndLiftsTheHero) {
    prepare(12);
    engine::Object& o = place("templates/track/step.json", {0.f, 0.f, 10.f});
    find("step/model")->node().setLocalPosition({0.f, 0.25f, 1.f});
    stepTrigger& step = *o.getInChildren<stepTrigger>();
    frames(1);
    EXPECT_EQ(step.myHeightCount, 5);
    std::vector<engine::Handle<banknot>> bottom;
    for (int i = 0; i < 5; ++i) bottom.emplace_back(h->myBanknots[i].get());
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 7);
    EXPECT_TRUE(step.alreadyCut);
    EXPECT_NEAR(h->node().position().y, 0.5f, 1e-5f);
    for (auto& b : bottom) {
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->node().child(0)->object().get<engine::BoxCollider>()->enabled());
    }
    removeHero();
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::finish) << "a used step stops the hero";
}

TEST_F(TrackFixture, StepTooTallForTheStackStopsTheHeroAtOnce) {
    prepare(5);
    engine::Object& o = place("templates/track/step.json", {0.f, 0.f, 10.f});
    find("step/model")->node().setLocalPosition({0.f, 0.25f, 1.f});
    frames(1);
    h->SetState(hero::State::move);
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_GE(h->finishMoveTimer, 10.f);
    EXPECT_EQ(h->count(), 5);
    const float z = h->node().position().z;
    frames(10);
    EXPECT_EQ(h->node().position().z, z);
    EXPECT_FALSE(o.getInChildren<stepTrigger>()->alreadyCut);
}

TEST_F(TrackFixture, LadderStepHandsTheHeroItsPathOnce) {
    prepare(10);
    engine::Object& o = place("templates/track/ladderStep.json", {0.f, 0.f, 10.f});
    stepTrigger& step = *o.getInChildren<stepTrigger>();
    engine::Log::startCapture();
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::ladder);
    EXPECT_FALSE(h->ladderPath.local) << "the hero climbs a path in the world";
    ASSERT_EQ(h->ladderPath.points.size(), step.myPath.points.size());
    EXPECT_TRUE(
        vecNear(h->ladderPath.points[1], step.node().transformPoint(step.myPath.points[1])));
    removeHero();
    putHero({0.f, 0.f, 10.f});
    const auto lines = engine::Log::stopCapture();
    int entries = 0;
    for (const auto& l : lines) entries += l.find("HERO SET STATE ladder") != std::string::npos;
    EXPECT_EQ(entries, 1);
}
