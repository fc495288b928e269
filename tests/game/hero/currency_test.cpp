// The currency flip, the shredder and country-zone ticks, and the effects at the stack top.
#include <gtest/gtest.h>

#include "game/hero/banknot.h"
#include "support/TrackFixture.h"
#include "support/heroInspector.h"

namespace {
using Money = gameplaySettingsSO::MoneyType;
constexpr float kTick = 0.125f;  // exact in binary, so a timer can meet its interval exactly
}  // namespace

TEST_F(TrackFixture, CurrencyFlipLandsTheStackMirroredAndTheFirstLandingClearsTheFlag) {
    prepare(4);
    std::vector<engine::Handle<banknot>> before;
    for (auto& b : h->myBanknots) before.emplace_back(b.get());
    h->SetMoneyState(level->myMoneys[1], false, nullptr);
    EXPECT_EQ(h->myMoneyState, Money::euro);
    EXPECT_EQ((h->*heroInspector::cashMat), cash[1]);
    EXPECT_TRUE(h->inCarusel);
    ASSERT_EQ(h->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h->myBanknots[i].get(), before[3 - i].get()) << "reversed at once";
    // The top banknote starts after 0.35 / 4 s and lands 0.35 s later, at 0.4375 s.
    frames(25);  // 0.4167 s
    EXPECT_TRUE(h->inCarusel);
    EXPECT_EQ(before[3]->myStackNumb, 3);
    frames(2);  // 0.45 s
    EXPECT_FALSE(h->inCarusel);
    EXPECT_EQ(before[3]->myStackNumb, 0);
    frames(20);  // 0.783 s: every flip has ended (0.7 s)
    for (int i = 0; i < 4; ++i) {
        banknot& b = *h->myBanknots[i];
        EXPECT_EQ(b.myStackNumb, i);
        EXPECT_TRUE(vecNear(b.node().localPosition(), h->slot(i)));
        EXPECT_TRUE(vecNear(b.node().localEuler(), glm::vec3(0.f)));
        EXPECT_EQ(b.myR->material, cash[1]);
    }
}

TEST_F(TrackFixture, ShredderTakesABanknoteOnlyOnceItsTimerExceedsTheInterval) {
    prepare(10);
    h->shradderDelay = 0.25f;
    h->SetState(hero::State::move);
    h->ShredderIn();
    world.frame(kTick);
    world.frame(kTick);
    EXPECT_EQ((h->*heroInspector::shrTimer), 0.25f);
    EXPECT_EQ(h->count(), 10) << "meeting the interval is not enough";
    world.frame(kTick);
    EXPECT_EQ(h->count(), 9);
    EXPECT_EQ((h->*heroInspector::shrTimer), 0.f);
    h->ShredderOut();
    for (int i = 0; i < 8; ++i) world.frame(kTick);
    EXPECT_EQ(h->count(), 9);
}

TEST_F(TrackFixture, ShredderTickStopsOutsideTheRunningState) {
    prepare(10);
    h->shradderDelay = 0.25f;
    h->ShredderIn();  // still waiting at the start
    for (int i = 0; i < 8; ++i) world.frame(kTick);
    EXPECT_EQ(h->count(), 10);
}

TEST_F(TrackFixture, CountryZoneFeedsItsCurrencyAndDrainsAnotherWithoutResettingTheTimer) {
    prepare(10);
    h->zoneInDelay = 0.25f;
    h->zoneOutDelay = 0.5f;
    h->SetState(hero::State::move);
    h->CountryZoneIn(Money::dollar);
    EXPECT_TRUE(h->forceFieldObj->activeSelf());
    world.frame(kTick);
    world.frame(kTick);
    EXPECT_EQ(h->count(), 10);
    world.frame(kTick);
    EXPECT_EQ(h->count(), 11);
    EXPECT_TRUE(vecNear(h->forceFieldObj->node().localPosition(), h->slot(10)))
        << "the force field rides on the stack top as counted before the gain";
    world.frame(kTick);
    world.frame(kTick);             // timer 0.25
    h->myMoneyState = Money::euro;  // a change inside the zone: the timer runs on
    world.frame(kTick);
    world.frame(kTick);  // 0.5: not yet past the loss interval
    EXPECT_EQ(h->count(), 11);
    world.frame(kTick);
    EXPECT_EQ(h->count(), 10);
    h->CountryZoneOut();
    EXPECT_FALSE(h->forceFieldObj->activeSelf());
    (h->*heroInspector::countryTimer) = 0.4f;
    h->CountryZoneIn(Money::euro);
    EXPECT_EQ((h->*heroInspector::countryTimer), 0.f) << "a new zone starts its timer afresh";
}

TEST_F(TrackFixture, EffectAtTheStackTopStaysWhereTheStackTopWasWhenItStarted) {
    prepare(10);
    engine::Ref<engine::Object> fx = h->multEffectObj;
    h->startRoutine(heroInspector::ActivateEffectWithPosition(*h, 1.f, fx));
    EXPECT_TRUE(fx->activeSelf());
    heroInspector::AddBanknot(*h);
    frames(30);
    EXPECT_TRUE(vecNear(fx->node().localPosition(), h->slot(10)));
    frames(31);
    EXPECT_FALSE(fx->activeSelf());
}

TEST_F(TrackFixture, EffectLerpWithEqualEndsStaysStillForItsTime) {
    prepare(3);
    engine::Ref<engine::Object> fx = h->handEffectObj;
    const glm::vec3 p{1.5f, 1.2f, -4.f};
    h->startRoutine(heroInspector::ActivateEffectWithLerpPosition(*h, 1.f, fx, p, p));
    for (int i = 0; i < 59; ++i) {
        frames(1);
        ASSERT_TRUE(fx->activeSelf()) << i;
        EXPECT_TRUE(vecNear(fx->node().localPosition(), p));
    }
    frames(2);
    EXPECT_FALSE(fx->activeSelf());
}
