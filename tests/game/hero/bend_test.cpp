// Bending with the steering, gate mode at the finish line and the fly trail.
#include <gtest/gtest.h>

#include "engine/data/Curve.h"
#include "game/flow/levelPrefab.h"
#include "game/hero/banknot.h"
#include "game/hero/heroHand.h"
#include "support/TrackFixture.h"
#include "support/heroInspector.h"

namespace {

struct BendFixture : TrackFixture {
    void SetUp() override {
        TrackFixture::SetUp();
        settings->bendStackCoef = 0.5f;
    }
    // A running hero with a tall stack and the finger's lead at `lead`.
    void run(int n, float lead) {
        prepare(n);
        h->bendCurve = engine::Curve::linear(0.f, 0.f, 1.f, 1.f);
        h->bendStack = true;
        im->floatingXCoef = lead;
        h->SetState(hero::State::move);
    }
    std::vector<engine::Ref<banknot>> fill(int container, int n) {
        auto& list = h->banknotsContainers[static_cast<std::size_t>(container)].mySecondBanknots;
        for (int i = 0; i < n; ++i) {
            engine::Object& b = settings->banknotPrefab.spawn(
                h->banknotsContainers[container].banknotContainer.get());
            b.get<banknot>()->myStackNumb = i;
            list.emplace_back(b.get<banknot>());
        }
        return list;
    }
};

}  // namespace

TEST_F(BendFixture, TallStackLeansAgainstTheLeadMoreTowardsTheTop) {
    run(200, 1.f);
    frames(1);
    const float coef = settings->bendStackCoef;
    EXPECT_NEAR(note(199).node().localPosition().x, -coef * 199.f / 200.f, 1e-5f);
    EXPECT_NEAR(note(100).node().localPosition().x, -coef * 0.5f, 1e-5f);
    EXPECT_EQ(note(0).node().localPosition().x, 0.f);
    EXPECT_NEAR(note(199).node().localPosition().y, 199 * settings->banknotHeight, 1e-4f);
    im->floatingXCoef = -0.5f;
    frames(1);
    EXPECT_NEAR(note(199).node().localPosition().x, 0.5f * coef * 199.f / 200.f, 1e-5f);
}

TEST_F(BendFixture, TheLeanFollowsTheCountFromFrameToFrame) {
    run(200, 1.f);
    frames(1);
    h->myBanknots.resize(180);  // twenty banknotes left the top
    frames(1);
    EXPECT_NEAR(note(179).node().localPosition().x, -settings->bendStackCoef * 179.f / 180.f,
                1e-5f);
}

TEST_F(BendFixture, TheLeanFollowsANewBendCurve) {
    run(200, 1.f);
    frames(1);
    h->bendCurve = engine::Curve::linear(0.f, 1.f, 1.f, 1.f);  // the whole stack leans fully
    frames(1);
    EXPECT_NEAR(note(100).node().localPosition().x, -settings->bendStackCoef, 1e-5f);
}

TEST_F(BendFixture, TheStackBendsFrom151BanknotesOn) {
    for (int n : {150, 151}) {
        SCOPED_TRACE(n);
        h->myBanknots.clear();
        run(n, 1.f);
        frames(3);
        const float top = note(n - 1).node().localPosition().x;
        if (n == 150)
            EXPECT_EQ(top, 0.f);
        else
            EXPECT_LT(top, -0.1f);
    }
}

TEST_F(BendFixture, AtTheTracksEdgeTheBendShrinksBySevenTimesTheFrame) {
    run(200, 1.f);
    (h->*heroInspector::startX) = settings->xMoveLimit;
    h->node().setPosition({settings->xMoveLimit, 0.f, 0.f});
    (h->*heroInspector::nextPos).x = settings->xMoveLimit;
    frames(1);
    const float full = -settings->bendStackCoef * 199.f / 200.f;
    EXPECT_NEAR(note(199).node().localPosition().x, full * (1.f - 7.f / 60), 1e-5f);
}

TEST_F(BendFixture, BanknotesInMotionKeepTheirOwnPositions) {
    run(200, 1.f);
    note(150).inMove = true;
    note(150).node().setLocalPosition({9.f, 9.f, 9.f});
    frames(1);
    EXPECT_TRUE(vecNear(note(150).node().localPosition(), {9.f, 9.f, 9.f}));
}

TEST_F(BendFixture, ContainersBendByTheTallerOfTheirCountAndTheMainStack) {
    run(200, 1.f);
    auto taller = fill(0, 250);
    auto shorter = fill(1, 100);
    frames(1);
    const float coef = settings->bendStackCoef;
    EXPECT_NEAR(taller[249]->node().localPosition().x, -coef * 249.f / 250.f, 1e-5f);
    EXPECT_NEAR(shorter[99]->node().localPosition().x, -coef * 99.f / 200.f, 1e-5f);
}

TEST_F(BendFixture, GateModeStraightensEveryBanknoteAndKeepsTheHandOffBranchLevels) {
    run(200, 1.f);
    auto stored = fill(0, 10);
    frames(1);
    stored[3]->node().setLocalPosition({2.f, 0.f, 1.f});
    note(5).inMove = true;
    ASSERT_NE(note(199).node().localPosition().x, 0.f);
    engine::Node* handParent = h->myHand->node().parent();
    h->GetInGate();
    EXPECT_TRUE(h->inGates);
    for (int i : {5, 199}) EXPECT_TRUE(vecNear(note(i).node().localPosition(), h->slot(i))) << i;
    EXPECT_TRUE(vecNear(stored[3]->node().localPosition(), h->slot(3)));
    EXPECT_EQ(h->myHand->node().parent(), handParent);
    frames(2);
    EXPECT_EQ(note(199).node().localPosition().x, 0.f) << "no bending in gate mode";
}

TEST_F(BendFixture, GateModeOnABranchLevelLetsTheHandGo) {
    engine::Object& lvl = world.scene.create("level");
    lvl.add<levelPrefab>().myFinishType = levelPrefab::FinishType::branches;
    lm->_levelPrefab = lvl.get<levelPrefab>();
    run(20, 0.f);
    h->GetInGate();
    EXPECT_EQ(h->myHand->node().parent(), nullptr);
}

TEST_F(BendFixture, FlyHopsThenLaysTheStackAsATrailOfTheLastTenXs) {
    run(30, 0.f);
    const glm::vec3 start = h->node().position();
    h->SetState(hero::State::fly);
    EXPECT_EQ(h->myHand->node().parent(), nullptr);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 1);
    EXPECT_FALSE((h->*heroInspector::inFly));
    frames(12);  // the 0.2 s hop
    ASSERT_TRUE((h->*heroInspector::inFly));
    EXPECT_TRUE(vecNear(h->node().position(), start + glm::vec3(0.f, 2.f, 2.f), 1e-3f));
    EXPECT_TRUE((h->*heroInspector::heroXFlyPoints).empty());

    frames(1);  // first fly step: nothing recorded yet when the trail is laid
    for (int i = 0; i < 30; ++i) EXPECT_EQ(note(i).node().localPosition().x, 0.f) << i;
    ASSERT_EQ((h->*heroInspector::heroXFlyPoints).size(), 1u);

    // Steer so that every frame has its own x.
    (h->*heroInspector::inputOffset) = 3.f;
    for (int f = 0; f < 14; ++f) frames(1);
    ASSERT_EQ((h->*heroInspector::heroXFlyPoints).size(), 10u);
    const std::vector<float> xs = (h->*heroInspector::heroXFlyPoints);
    frames(1);
    EXPECT_EQ((h->*heroInspector::heroXFlyPoints).size(), 10u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(note(i).node().localPosition().x, xs[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(note(0).node().localPosition().x, 0.f);
    EXPECT_EQ(note(11).node().localPosition().x, 0.f);
    const float t = 20.f / 30.f;
    EXPECT_NEAR(note(20).node().localPosition().z, -100.f * t * (h->*heroInspector::zFlyBendCoef),
                1e-3f);
    EXPECT_NEAR(note(20).node().localPosition().y, -0.01f * settings->banknotHeight * 20.f, 1e-6f);
}

TEST_F(BendFixture, FlyWithAnEmptyStackLosesOnce) {
    run(1, 0.f);
    h->SetState(hero::State::fly);
    frames(12);
    h->myBanknots.clear();
    engine::Log::startCapture();
    frames(3);
    const auto lines = engine::Log::stopCapture();
    int losses = 0;
    for (const auto& l : lines) losses += l.find("HERO SET STATE loose") != std::string::npos;
    EXPECT_EQ(losses, 1);
}

// Nothing but a finish ends a flight: the shop and the branch choice both fold the trail back into
// a stack, each banknote in its slot again.
TEST_F(BendFixture, AFlightEndingAtTheBranchChoiceStandsTheStackUpAgain) {
    run(30, 0.f);
    h->SetState(hero::State::fly);
    (h->*heroInspector::inputOffset) = 3.f;
    frames(30);
    ASSERT_TRUE((h->*heroInspector::inFly));
    ASSERT_GT(std::abs(note(20).node().localPosition().z), 0.1f) << "the trail is laid";
    h->SetState(hero::State::chooseFinish);
    EXPECT_TRUE((h->*heroInspector::landing));
    frames(40);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(vecNear(note(i).node().localPosition(), h->slot(i), 1e-3f)) << i;
}
