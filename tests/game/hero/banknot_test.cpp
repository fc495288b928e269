// The motions of single banknotes: timings, shapes, turns, and dropped work once destroyed.
#include <gtest/gtest.h>

#include "support/HeroFixture.h"
#include "support/heroInspector.h"

namespace {

// A delayed call due after d seconds fires in the first frame whose clock reaches d; tweens it
// starts move from the frame after.
struct BanknotMotionTest : HeroFixture {};

TEST_F(BanknotMotionTest, CurrencyFlipOfFourBanknotes) {
    prepare(4);
    engine::MaterialRef euro = std::make_shared<engine::Material>();
    banknot* b[4] = {&note(0), &note(1), &note(2), &note(3)};
    h->inCarusel = true;
    for (int i = 0; i < 4; ++i)
        b[3 - i]->MakeCurrencyVisualChange(euro, static_cast<float>(i) * 0.001f, 1.f);
    EXPECT_EQ(b[3]->nextArrNumb, 0);
    EXPECT_EQ(b[0]->nextArrNumb, 3);
    EXPECT_FLOAT_EQ(b[0]->mt, 0.35f);

    // Banknote 3 starts after 0.0875 s (frame 6) and lands at slot 0 21 frames later.
    frames(6);
    EXPECT_TRUE(vecNear(b[3]->node().localPosition(), {0.f, 0.3f, 0.f}));
    frames(1);
    EXPECT_GT(b[3]->node().localPosition().y, 0.3f);  // the hop up
    frames(19);
    EXPECT_TRUE(h->inCarusel);
    EXPECT_EQ(b[3]->myStackNumb, 3);
    frames(1);
    EXPECT_FALSE(h->inCarusel);  // cleared by the first landing
    EXPECT_EQ(b[3]->myStackNumb, 0);
    EXPECT_TRUE(vecNear(b[3]->node().localPosition(), glm::vec3(0.f)));
    EXPECT_TRUE(vecNear(b[3]->node().localEuler(), glm::vec3(0.f)));

    // Banknote 0 starts after 0.35 s (frame 21), changes colour 0.15 s later, lands at 0.7 s.
    EXPECT_NE(b[0]->myR->material, euro);
    frames(2);  // frame 29
    EXPECT_NE(b[0]->myR->material, euro);
    frames(1);
    EXPECT_EQ(b[0]->myR->material, euro);
    frames(11);  // frame 41
    EXPECT_EQ(b[0]->myStackNumb, 0);
    frames(1);
    EXPECT_EQ(b[0]->myStackNumb, 3);
    EXPECT_TRUE(vecNear(b[0]->node().localPosition(), {0.f, 0.3f, 0.f}));
    for (banknot* n : b) EXPECT_EQ(n->myR->material, euro);
}

TEST_F(BanknotMotionTest, RiseToSlotGoesStraightUpAndRestsHalfTurned) {
    prepare(0);
    banknot& b = *settings->banknotPrefab.spawn(h->banknotsContainer.get()).get<banknot>();
    b.StackMultMove(0.f, 5);
    EXPECT_EQ(b.myStackNumb, 5);
    EXPECT_TRUE(b.inMove);
    EXPECT_TRUE(vecNear(b.myLocPos, {0.f, 0.5f, 0.f}));
    frames(11);
    const glm::vec3 mid = b.node().localPosition();
    EXPECT_GT(mid.y, 0.f);
    EXPECT_LT(mid.y, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 0.f);
    EXPECT_FLOAT_EQ(mid.z, 0.f);
    frames(10);
    EXPECT_TRUE(b.inMove);
    frames(1);  // 0.35 s after it started moving
    EXPECT_FALSE(b.inMove);
    EXPECT_TRUE(vecNear(b.node().localPosition(), {0.f, 0.5f, 0.f}));
    const glm::quat half = engine::eulerToQuat({0.f, 0.f, 180.f});
    EXPECT_NEAR(std::fabs(glm::dot(b.node().localRotation(), half)), 1.f, 1e-5f);
}

TEST_F(BanknotMotionTest, SlideTakesItsStackNumberAtOnceAndMovesAfterTheDelay) {
    prepare(6);
    banknot& b = note(5);
    b.ShiftThisBanknot(2, 0.2f);
    EXPECT_EQ(b.myStackNumb, 2);
    EXPECT_TRUE(b.inMove);
    frames(12);
    EXPECT_TRUE(vecNear(b.node().localPosition(), {0.f, 0.5f, 0.f}));
    frames(21);
    EXPECT_FALSE(b.inMove);
    EXPECT_TRUE(vecNear(b.node().localPosition(), {0.f, 0.2f, 0.f}));
    EXPECT_TRUE(vecNear(b.node().localEuler(), glm::vec3(0.f)));  // no turn
}

TEST_F(BanknotMotionTest, RangeDeleteHopsUpThenDropsIntoTheHand) {
    prepare(0);
    banknot& b = *settings->banknotPrefab.spawn(h->banknotsContainer.get()).get<banknot>();
    b.node().setLocalPosition({0.f, 2.f, 0.f});
    engine::Handle<engine::Object> obj(&b.object());
    b.DeleteLikeRange(0.f);
    float top = 0.f;
    for (int i = 0; i < 21; ++i) {
        frames(1);
        ASSERT_TRUE(obj);
        const glm::vec3 p = obj->node().localPosition();
        top = std::max(top, p.y);
        EXPECT_FLOAT_EQ(p.x, 0.f);
        EXPECT_FLOAT_EQ(p.z, 0.f);
    }
    EXPECT_GT(top, 2.9f);
    EXPECT_LE(top, 3.f + 1e-5f);
    frames(1);
    EXPECT_FALSE(obj);
}

TEST_F(BanknotMotionTest, StackDeleteIsGoneAtTheEndOfTheFrame) {
    prepare(1);
    engine::Handle<engine::Object> obj(&note(0).object());
    note(0).DeleteLikeStack(0.3f);
    EXPECT_TRUE(obj->pendingDestroy());
    frames(1);
    EXPECT_FALSE(obj);
}

TEST_F(BanknotMotionTest, CutBanknoteFallsAfterItsDelayAndIsGoneTwoSecondsLater) {
    prepare(1);
    banknot& b = note(0);
    b.node().setParent(nullptr, true);
    engine::Handle<engine::Object> obj(&b.object());
    const float y0 = b.node().position().y;
    b.CutBanknot(0.2f);
    frames(11);
    EXPECT_EQ(obj->get<engine::Rigidbody>(), nullptr);
    frames(1);
    ASSERT_NE(obj->get<engine::Rigidbody>(), nullptr);
    EXPECT_FLOAT_EQ(obj->get<engine::Rigidbody>()->mass, 10.f);
    frames(30);
    EXPECT_LT(obj->node().position().y, y0);
    frames(89);  // 2.2 s after the call, less one frame
    EXPECT_TRUE(obj);
    frames(1);
    EXPECT_FALSE(obj);
}

TEST_F(BanknotMotionTest, FlyOutAndReturnToPlace) {
    prepare(3);
    banknot& b = note(2);
    engine::Handle<engine::Object> obj(&b.object());
    b.node().setLocalPosition({1.f, 1.f, 1.f});
    b.MoveToMyPlace();
    frames(22);
    EXPECT_TRUE(vecNear(b.node().localPosition(), {0.f, 0.2f, 0.f}));
    b.MoveMeOutAndDestroy();
    EXPECT_TRUE(vecNear(b.nextLocPos, {-4.f, 4.2f, 0.f}));
    frames(21);
    EXPECT_FALSE(obj);
}

TEST_F(BanknotMotionTest, DestroyedBanknotesDropTheirPendingWork) {
    prepare(20);
    for (int i = 0; i < 20; ++i) {
        note(i).StackMultMove(0.1f, i);
        note(i).CutBanknot(0.1f);
        note(i).MakeCurrencyVisualChange(dollarMat, 0.f, 1.f);
        note(i).DelayDestroy(0.5f);
    }
    h->startRoutine(heroInspector::ScaleBanknots(*h, 0.7f, 1.4f));
    frames(3);
    for (auto& r : h->myBanknots) engine::scene().destroy(r->object());
    frames(120);  // nothing touches the dead banknotes (the sanitizer would tell)
    EXPECT_EQ(liveNotes(), 0);
}

}  // namespace
