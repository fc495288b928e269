// Pickup piles: the first-frame fit to their size, pickup of the hero's currency, the cost of
// another currency, and a pile's single use.
#include <gtest/gtest.h>

#include "game/hero/banknot.h"
#include "game/hero/moneyStack.h"
#include "support/TrackFixture.h"

namespace {
using Money = gameplaySettingsSO::MoneyType;

// A pile built in code with `authored` banknotes, each 0.5 wide so that the copied scale shows.
moneyStack& pileOf(TrackFixture& f, int authored, int stackCount, Money money, glm::vec3 at) {
    engine::Object& o = f.world.scene.create("pile");
    o.node().setPosition(at);
    auto& col = o.add<engine::BoxCollider>();
    col.isTrigger = true;
    col.center = {0.f, 0.75f, 0.f};
    col.size = {1.4f, 1.5f, 1.f};
    auto& pile = o.add<moneyStack>();
    pile.myMoneyType = money;
    pile.stackCount = stackCount;
    for (int i = 0; i < authored; ++i) {
        engine::Object& b = f.settings->banknotPrefab.spawn(&o.node());
        b.node().setLocalPosition({0.f, 0.1f * static_cast<float>(i), 0.f});
        b.node().setLocalScale(glm::vec3(0.5f));
        pile.myBanknots.emplace_back(b.get<banknot>());
    }
    return pile;
}
}  // namespace

TEST_F(TrackFixture, PileFillsUpToItsSizeLikeItsFirstBanknoteInItsCurrency) {
    prepare(1);
    moneyStack& pile = pileOf(*this, 3, 5, Money::euro, {0.f, 0.f, 10.f});
    frames(1);
    ASSERT_EQ(pile.myBanknots.size(), 5u);
    for (int i = 3; i < 5; ++i) {
        banknot& b = *pile.myBanknots[i];
        EXPECT_EQ(b.myStackNumb, i);
        EXPECT_EQ(b.node().parent(), &pile.node());
        EXPECT_TRUE(vecNear(b.node().localPosition(), {0.f, 0.1f * static_cast<float>(i), 0.f}));
        EXPECT_TRUE(vecNear(b.node().localScale(), glm::vec3(0.5f)));
    }
    for (auto& b : pile.myBanknots) EXPECT_EQ(b->myR->material, cash[1]);
}

TEST_F(TrackFixture, PileWithTooManyBanknotesDropsTheExtra) {
    prepare(1);
    moneyStack& pile = pileOf(*this, 6, 4, Money::dollar, {0.f, 0.f, 10.f});
    engine::Handle<banknot> fifth = pile.myBanknots[4].get();
    engine::Handle<banknot> sixth = pile.myBanknots[5].get();
    frames(1);
    EXPECT_EQ(pile.myBanknots.size(), 4u);
    EXPECT_FALSE(fifth);
    EXPECT_FALSE(sixth);
}

TEST_F(TrackFixture, PileWithoutAnAuthoredBanknoteStillFillsUp) {
    prepare(1);
    moneyStack& pile = pileOf(*this, 0, 3, Money::dollar, {0.f, 0.f, 10.f});
    frames(1);
    ASSERT_EQ(pile.myBanknots.size(), 3u);
    EXPECT_TRUE(vecNear(pile.myBanknots[2]->node().localPosition(), {0.f, 0.2f, 0.f}));
}

TEST_F(TrackFixture, PileOfTheHerosCurrencyJoinsTheStackAndGoes) {
    prepare(10);
    engine::Object& o = place("templates/track/moneyStack.json", {0.f, 0.f, 10.f});
    engine::Handle<engine::Object> pile = &o;
    engine::Object* halo = o.get<moneyStack>()->haloObj.get();
    frames(1);
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 15);
    EXPECT_FALSE(pile);
    (void)halo;
}

TEST_F(TrackFixture, PileOfAnotherCurrencyCostsAsManyFromTheBottomAndStaysSpent) {
    prepare(10);
    engine::Object& o = place("templates/track/moneyStack.json", {0.f, 0.f, 10.f});
    moneyStack& pile = *o.get<moneyStack>();
    pile.myMoneyType = Money::yuan;
    frames(1);
    engine::Handle<banknot> sixth = h->myBanknots[5].get();
    std::vector<engine::Handle<banknot>> own;
    for (auto& b : pile.myBanknots) own.emplace_back(b.get());
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 5);
    EXPECT_EQ(h->myBanknots[0].get(), sixth.get());
    EXPECT_TRUE(pile.alreadyGet);
    for (auto& b : own) EXPECT_FALSE(b) << "the pile's banknotes vanish at once";
    EXPECT_TRUE(pile.haloObj->activeSelf());
    removeHero();
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 5) << "a spent pile does nothing";
}

TEST_F(TrackFixture, PileOfAnotherCurrencyAsBigAsTheStackLosesAndKeepsTheBanknotes) {
    prepare(5);
    engine::Object& o = place("templates/track/moneyStack.json", {0.f, 0.f, 10.f});
    o.get<moneyStack>()->myMoneyType = Money::pound;
    frames(1);
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::loose);
    EXPECT_EQ(h->count(), 5);
}

TEST_F(TrackFixture, PileTakenUnderTheCutLockGoesButGivesNothing) {
    prepare(10);
    engine::Handle<engine::Object> pile =
        &place("templates/track/moneyStack.json", {0.f, 0.f, 10.f});
    frames(1);
    h->alreadyInCut = true;
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 10);
    EXPECT_FALSE(pile);
}
