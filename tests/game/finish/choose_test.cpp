// The branch choice: the chooser's swing and sectors, the trigger before the fork, the hero's
// hand coming back, the decision (tapped, skipped, fast-skipped) and the walk along the branch.
#include <gtest/gtest.h>

#include "game/finish/branchFinish.h"
#include "game/finish/chooseFinishTapUI.h"
#include "game/finish/chooseFinishTrigger.h"
#include "game/finish/finishChoosePoint.h"
#include "game/finish/finishShooting.h"
#include "game/hero/heroHand.h"
#include "support/FinishFixture.h"

namespace {

using Decision = chooseFinishTapUI::Decision;

struct ChooseTest : FinishFixture {
    chooseFinishTapUI* tap = nullptr;
    engine::Node* arrow = nullptr;
    finishChoosePoint* point = nullptr;
    chooseFinishTrigger* trigger = nullptr;
    finishShooting* fsOf[3] = {};

    void SetUp() override {
        FinishFixture::SetUp();
        engine::Object& page = world.scene.create("chooser");
        arrow = &child(page, "arrow", {}).node();
        tap = &page.add<chooseFinishTapUI>();
        tap->arrTr = arrow;
        tap->moveSpeed = 120.f;  // 2 degrees a frame
        page.setActive(false);
        ui->chooseFinishObj = &page;
        ui->_chooseFinishTapUi = tap;

        engine::Object& fork = child(*levelRoot, "fork", {0.f, 0.f, 50.f});
        point = &fork.add<finishChoosePoint>();
        point->cpTr = &child(fork, "cp", {}).node();
        point->moveSpeed = 10.f;
        point->homePath.points = {{0.f, 0.f, 50.f}, {-10.f, 0.f, 60.f}};
        point->barPath.points = {{0.f, 0.f, 50.f}, {0.f, 0.f, 70.f}};
        point->hospPath.points = {{0.f, 0.f, 50.f}, {10.f, 0.f, 60.f}};
        const char* names[] = {"homeFS", "barFS", "hospFS"};
        for (int i = 0; i < 3; ++i) {
            engine::Object& o =
                child(*levelRoot, names[i], {-20.f + 20.f * static_cast<float>(i), 0.f, 80.f});
            finishShooting& f = o.add<finishShooting>();
            Rig r = buildRig(o, {});
            f.capsuleHero = r.body;
            f.camParent = r.camPoint;
            f.weaponObj = r.gun;
            f.handPoint = r.handPoint;
            f.armorText = r.armor;
            fsOf[i] = &f;
        }
        point->homeFS = fsOf[0];
        point->barFS = fsOf[1];
        point->hospFS = fsOf[2];
        engine::Object& bfo = child(*levelRoot, "branches", {});
        auto& bf = bfo.add<branchFinish>();
        bf._finishChoosePoint = point;
        lp->myFinishType = levelPrefab::FinishType::branches;
        lp->_branchFinish = &bf;

        engine::Object& t = child(*levelRoot, "chooseTrigger", {0.f, 1.f, 40.f});
        auto& box = t.add<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {10.f, 2.f, 1.f};
        trigger = &t.add<chooseFinishTrigger>();
        trigger->fcp = point;
        settings->chooseFinCamPos = {0.f, 12.f, -6.f};
        settings->chooseFinCamEul = {50.f, 0.f, 0.f};
    }

    void enterTrigger() { putHero({0.f, 0.f, 40.f}); }
    void setArrow(float signedDegrees) { arrow->setLocalEuler({0.f, 0.f, signedDegrees}); }
    float arrowSigned() const { return engine::deltaAngle(0.f, arrow->localEuler().z); }
    void tapScreen() {
        world.input.press({540.f, 300.f});
        frames(1);
        world.input.release();
        frames(1);
    }
};

TEST_F(ChooseTest, TheArrowsSectorDecidesTheBranch) {
    struct Case {
        float degrees;
        Decision want;
    };
    const Case cases[] = {
        {22.f, Decision::bar},       {23.f, Decision::home},  {-23.f, Decision::hospital},
        {-22.9f, Decision::bar},     {0.f, Decision::bar},    {60.f, Decision::home},
        {-60.f, Decision::hospital}, {180.f, Decision::home}, {-179.f, Decision::hospital}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        setArrow(c.degrees);
        tap->isWorking = true;
        tap->StopChoosing();
        EXPECT_FALSE(tap->isWorking);
        EXPECT_EQ(tap->myDecision, c.want);
    }
    engine::Log::startCapture();
    setArrow(23.f);
    tap->StopChoosing();
    EXPECT_TRUE(engine::Log::contains("STOP CHOOSING 23"));
    engine::Log::stopCapture();
}

TEST_F(ChooseTest, TheArrowSwingsBetweenSixtyDegreesEitherWayUntilATap) {
    tap->object().setActive(true);
    tap->StartWork();
    float lo = 0.f, hi = 0.f;
    for (int i = 0; i < 200; ++i) {
        frames(1);
        lo = std::min(lo, arrowSigned());
        hi = std::max(hi, arrowSigned());
    }
    // One frame's step past a limit before it turns.
    EXPECT_GE(hi, 59.99f);
    EXPECT_LE(hi, 62.01f);
    EXPECT_LE(lo, -59.99f);
    EXPECT_GE(lo, -62.01f);
    EXPECT_TRUE(tap->isWorking);
    tapScreen();
    EXPECT_FALSE(tap->isWorking);
    const float stopped = arrowSigned();
    frames(10);
    EXPECT_FLOAT_EQ(arrowSigned(), stopped);
    EXPECT_TRUE(tap->undelivered);  // nobody listened yet
    frames(30);
    EXPECT_FALSE(tap->object().activeSelf());  // hidden 0.5 s after the tap
}

TEST_F(ChooseTest, TheHeroWaitsAtTheForkTapsAndWalksTheChosenBranch) {
    prepare(10);
    engine::Log::startCapture();
    enterTrigger();
    EXPECT_EQ(h->myState, hero::State::chooseFinish);
    EXPECT_TRUE(trigger->activated);
    EXPECT_TRUE(cam->smoothFollow);
    EXPECT_EQ(logCount("MOVE LOC CAM"), 1);
    EXPECT_EQ(h->myHand->node().parent(), &h->node());
    frames(30);  // at the choice point, subscribed; the hand is still on its way back
    EXPECT_TRUE(vecNear(h->node().position(), point->cpTr->position(), 1e-3f));
    EXPECT_FALSE(tap->object().activeSelf());
    frames(12);  // 0.7 s: the hand is back and the chooser swings
    EXPECT_TRUE(vecNear(h->myHand->node().localPosition(), glm::vec3(0.f), 1e-3f));
    EXPECT_TRUE(tap->object().activeSelf());
    EXPECT_TRUE(tap->isWorking);
    setArrow(40.f);  // home
    tap->positive = true;
    world.input.press({540.f, 300.f});
    frames(1);
    EXPECT_TRUE(engine::Log::contains("MAKE DECISION home"));
    EXPECT_TRUE(engine::Log::contains("FIN DECISION True"));
    engine::Log::stopCapture();
    world.input.release();
    EXPECT_EQ(point->myFS.get(), fsOf[0]);
    EXPECT_TRUE(fsOf[0]->initDone);  // the chosen branch's own finish is prepared
    EXPECT_TRUE(point->startMove);
    EXPECT_FALSE(cam->followPosition);
    EXPECT_EQ(cam->node().parent(), &h->node());
    frames(30);
    EXPECT_FALSE(tap->object().activeSelf());
    // Along the home path at 10 a second: its 14.14 units take about 1.4 s.
    EXPECT_TRUE(point->startMove);
    EXPECT_LT(h->node().position().x, -3.f);
    EXPECT_EQ(h->myState, hero::State::chooseFinish);
    frames(60);
    EXPECT_FALSE(point->startMove);
    EXPECT_EQ(h->myState, hero::State::shooterNew);
}

TEST_F(ChooseTest, SkippingTheChooserDecidesWhenTheHandIsBackAndLeavesTheCamera) {
    point->skipChoose = true;
    point->skipDecision = Decision::hospital;
    prepare(10);
    engine::Log::startCapture();
    enterTrigger();
    frames(40);
    EXPECT_EQ(logCount("MOVE LOC CAM"), 0);
    EXPECT_FALSE(engine::Log::contains("MAKE DECISION"));
    frames(3);  // 0.7 s after the trigger
    EXPECT_TRUE(engine::Log::contains("MAKE DECISION hospital"));
    engine::Log::stopCapture();
    EXPECT_FALSE(tap->object().activeSelf());
    EXPECT_FALSE(tap->isWorking);
    EXPECT_EQ(point->myFS.get(), fsOf[2]);
    EXPECT_TRUE(point->startMove);
}

TEST_F(ChooseTest, APileHeroSkippingDecidesAtOnceAndFastSkipGoesStraightToTheShooting) {
    point->skipChoose = true;
    point->skipDecision = Decision::bar;
    point->fastSkip = true;
    h->pile = true;
    prepare(10);
    engine::Log::startCapture();
    enterTrigger();
    EXPECT_TRUE(engine::Log::contains("MAKE DECISION bar"));
    EXPECT_TRUE(engine::Log::contains("FINISH CHOOSE MOVE"));
    EXPECT_TRUE(engine::Log::contains("FIN DECISION False"));
    engine::Log::stopCapture();
    EXPECT_EQ(h->myState, hero::State::shooterNew);
    EXPECT_FALSE(point->startMove);
    frames(30);  // the hero only reaches the choice point; it never walks the branch
    EXPECT_TRUE(vecNear(h->node().position(), point->cpTr->position(), 1e-3f));
    frames(60);
    EXPECT_TRUE(vecNear(h->node().position(), point->cpTr->position(), 1e-3f));
}

TEST_F(ChooseTest, ATapBeforeThePileHeroReachesTheForkIsKept) {
    h->pile = true;
    prepare(10);
    enterTrigger();
    EXPECT_TRUE(tap->object().activeSelf());  // shown at once for a pile
    setArrow(-40.f);
    tap->positive = true;
    frames(5);
    engine::Log::startCapture();
    world.input.press({540.f, 300.f});
    frames(1);
    world.input.release();
    EXPECT_FALSE(tap->isWorking);
    EXPECT_FALSE(engine::Log::contains("MAKE DECISION"));
    frames(30);  // the hero arrives and takes the decision
    EXPECT_TRUE(engine::Log::contains("MAKE DECISION hospital"));
    engine::Log::stopCapture();
    EXPECT_FALSE(tap->undelivered);
    EXPECT_EQ(point->myFS.get(), fsOf[2]);
    EXPECT_TRUE(point->startMove);
}

TEST_F(ChooseTest, TheTriggerActsOnceAndNotForAFinishedHero) {
    prepare(10);
    h->SetState(hero::State::finish);
    enterTrigger();
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_FALSE(trigger->activated);
    removeHero();
    h->SetState(hero::State::move);
    enterTrigger();
    EXPECT_EQ(h->myState, hero::State::chooseFinish);
    h->SetState(hero::State::move);
    removeHero();
    enterTrigger();
    EXPECT_EQ(h->myState, hero::State::move);
}

}  // namespace
