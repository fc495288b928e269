// Shredders, country zones, currency gates, finish gates, jump pads, ramps, walls, escalators,
// and the rule that only the hero's body counts.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/flow/hapticManager.h"
#include "game/hero/moneyStack.h"
#include "game/track/countryZone.h"
#include "game/track/currencyChangeTrigger.h"
#include "game/track/currencyMark.h"
#include "game/track/gateTrigger.h"
#include "game/track/rampaTrigger.h"
#include "support/TrackFixture.h"
#include "support/heroInspector.h"

namespace {
using Money = gameplaySettingsSO::MoneyType;
}

TEST_F(TrackFixture, ZonesAndMoversIgnoreEveryBodyButTheHeros) {
    prepare(20);
    const char* templates[] = {"shredder", "countryZone", "currencyGate", "finishGate",
                               "jumpPad",  "ramp",        "wallZone",     "escalator"};
    float z = 10.f;
    for (const char* t : templates) {
        place(std::string("templates/track/") + t + ".json", {0.f, 0.f, z});
        strayBody({0.f, 1.f, z});
        strayBody({1.9f, 1.f, z});
        z += 40.f;
    }
    frames(10);
    EXPECT_EQ(h->myState, hero::State::wait);
    EXPECT_FALSE(h->inShredder);
    EXPECT_FALSE(h->inCountryZone);
    EXPECT_EQ(h->myMoneyState, Money::dollar);
    EXPECT_EQ((h->*heroInspector::minXLimit), -settings->xMoveLimit);
    EXPECT_EQ((h->*heroInspector::maxXLimit), settings->xMoveLimit);
    EXPECT_EQ(h->node().parent(), nullptr);
    EXPECT_EQ(lm->finishMult, 0.f);
}

TEST_F(TrackFixture, ShredderInsideAnotherDoesNothingAndLeavingEitherStops) {
    prepare(20);
    place("templates/track/shredder.json", {0.f, 0.f, 10.f});
    place("templates/track/shredder.json", {0.f, 0.f, 14.f});
    putHero({0.f, 0.f, 8.f});
    ASSERT_TRUE(h->inShredder);
    EXPECT_TRUE(h->paperParticleObj->activeSelf());
    EXPECT_TRUE(hapticManager::Instance->longHaptic);
    EXPECT_FLOAT_EQ(hapticManager::Instance->frequensy, 0.3f);
    (h->*heroInspector::shrTimer) = 0.05f;
    putHero({0.f, 0.f, 12.f});  // into the second as well
    EXPECT_EQ((h->*heroInspector::shrTimer), 0.05f)
        << "the second shredder does not restart the timer";
    putHero({0.f, 0.f, 16.f});  // out of the first, still inside the second
    EXPECT_FALSE(h->inShredder);
    EXPECT_FALSE(h->paperParticleObj->activeSelf());
    EXPECT_FALSE(hapticManager::Instance->longHaptic);
    EXPECT_EQ(hapticManager::Instance->frequensy, 1000.f);
}

TEST_F(TrackFixture, CountryZoneShowsItsMoneyOnlyForItsCurrencyAndDoesNotStack) {
    prepare(20);
    engine::Object& euro = place("templates/track/countryZone.json", {0.f, 0.f, 10.f});
    euro.get<countryZone>()->myMoneyType = Money::euro;
    engine::Object& dollar = place("templates/track/countryZone.json", {0.f, 0.f, 16.f});
    putHero({0.f, 0.f, 10.f});
    ASSERT_TRUE(h->inCountryZone);
    EXPECT_EQ((h->*heroInspector::zoneMoneyType), Money::euro);
    EXPECT_TRUE(h->forceFieldObj->activeSelf());
    EXPECT_FALSE(euro.get<countryZone>()->moneyPartObj->activeSelf());
    h->myMoneyState = Money::euro;
    frames(2);
    EXPECT_TRUE(euro.get<countryZone>()->moneyPartObj->activeSelf());
    (h->*heroInspector::countryTimer) = 0.07f;
    putHero({0.f, 0.f, 12.f});  // inside both
    EXPECT_EQ((h->*heroInspector::zoneMoneyType), Money::euro)
        << "entering a second zone changes nothing";
    EXPECT_EQ((h->*heroInspector::countryTimer), 0.07f);
    putHero({0.f, 0.f, 18.f});  // out of the euro zone, still in the dollar one
    EXPECT_FALSE(h->inCountryZone);
    EXPECT_FALSE(h->forceFieldObj->activeSelf());
    (void)dollar;
}

TEST_F(TrackFixture, CurrencyGateFlipsToItsCurrencyButPassesTheHerosOwn) {
    prepare(4);
    engine::Object& gate = place("templates/track/currencyGate.json", {0.f, 0.f, 10.f});
    currencyChangeTrigger& cc = *gate.get<currencyChangeTrigger>();
    cc.jumpGate = true;
    engine::Log::startCapture();
    putHero({0.f, 0.f, 10.f});
    EXPECT_TRUE(engine::Log::contains("CC TR"));
    engine::Log::stopCapture();
    EXPECT_FALSE(cc.jumpGate);
    EXPECT_EQ(h->myMoneyState, Money::euro);
    EXPECT_EQ((h->*heroInspector::cashMat), cash[1]);
    EXPECT_TRUE(h->inCarusel);
    frames(60);
    for (auto& b : h->myBanknots) EXPECT_EQ(b->myR->material, cash[1]);

    removeHero();
    engine::Log::startCapture();
    putHero({0.f, 0.f, 10.f});
    const auto lines = engine::Log::stopCapture();
    EXPECT_TRUE(engine::Log::contains("CC TR") || !lines.empty());
    EXPECT_FALSE(h->inCarusel) << "a gate of the hero's own currency does nothing after the print";
}

TEST_F(TrackFixture, FinishGateOpensOnlyForAStackThatReachesItOnEntry) {
    prepare(19);
    engine::Object& gate = place("templates/track/finishGate.json", {0.f, 0.f, 10.f});
    gateTrigger& g = *gate.get<gateTrigger>();  // myHeght 2: 20 banknotes of 0.1
    lm->finishBanknotsCount = 15;
    putHero({0.f, 0.f, 10.f});
    EXPECT_FALSE(g.alreadyActive);
    heroInspector::AddBanknot(*h);
    frames(5);
    EXPECT_FALSE(g.alreadyActive) << "only an entry is tested";
    removeHero();
    EXPECT_EQ(h->count(), 20) << "a closed gate multiplies nothing";
    putHero({0.f, 0.f, 10.f});
    EXPECT_TRUE(g.alreadyActive);
    EXPECT_EQ(g.myAnim->getInteger("animInt"), 1);
    EXPECT_EQ(lm->finishMult, 2.f);
    removeHero();
    EXPECT_EQ(h->count(), 30);
}

TEST_F(TrackFixture, FinishGateWithoutAMultiplierOnlyOpens) {
    prepare(30);
    engine::Object& gate = place("templates/track/finishGate.json", {0.f, 0.f, 10.f});
    gate.get<gateTrigger>()->myMult = 1.f;
    lm->finishBanknotsCount = 30;
    putHero({0.f, 0.f, 10.f});
    removeHero();
    EXPECT_TRUE(gate.get<gateTrigger>()->alreadyActive);
    EXPECT_EQ(h->count(), 30);
}

TEST_F(TrackFixture, JumpPadSendsTheHeroFlyingOnce) {
    prepare(10);
    place("templates/track/jumpPad.json", {0.f, 0.f, 10.f});
    place("templates/track/jumpPad.json", {0.f, 0.f, 20.f});
    engine::Log::startCapture();
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::fly);
    frames(20);
    putHero({0.f, 2.f, 20.f});
    const auto lines = engine::Log::stopCapture();
    int flights = 0;
    for (const auto& l : lines) flights += l.find("HERO SET STATE fly") != std::string::npos;
    EXPECT_EQ(flights, 1);
}

TEST_F(TrackFixture, RampRideFollowsThePathAndEndsOnTheFrameAfterItsEnd) {
    prepare(10);
    engine::Object& o = place("templates/track/ramp.json", {0.f, 0.f, 10.f});
    rampaTrigger& ramp = *o.getInChildren<rampaTrigger>();
    ramp.myPath.points = {{0.f, -1.f, 0.f}, {0.f, 1.f, 4.f}};
    ramp.pathMoveSpeed = 6.f;
    ramp.pathFollowSpeed = 60.f;  // the whole way each frame
    h->SetState(hero::State::move);
    putHero({0.5f, 0.f, 10.f});
    ASSERT_EQ(h->myState, hero::State::escalator);
    EXPECT_TRUE(h->inRampa);
    const float length = ramp.myPath.length();
    int rideFrames = 0;
    while (ramp.moveOnMe && rideFrames < 200) {
        const float before = ramp.distance;
        frames(1);
        ++rideFrames;
        if (ramp.moveOnMe) {
            const glm::vec3 p = o.getInChildren<rampaTrigger>()->node().transformPoint(
                ramp.myPath.pointAt(ramp.distance));
            EXPECT_TRUE(vecNear(h->node().position(), p, 1e-3f)) << rideFrames;
        } else {
            EXPECT_GT(before, length) << "the ride ends only after the point has passed the end";
        }
    }
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_FALSE(h->inRampa);
    EXPECT_TRUE(h->alreadyEscalate);
    EXPECT_NEAR(h->node().position().y, 2.f, 0.05f) << "the height snaps to the path's end";
}

TEST_F(TrackFixture, RampAfterAnEscalatorIsRunThrough) {
    prepare(10);
    place("templates/track/ramp.json", {0.f, 0.f, 10.f});
    h->alreadyEscalate = true;
    h->SetState(hero::State::move);
    putHero({0.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_FALSE(h->inRampa);
}

TEST_F(TrackFixture, WallKeepsTheHeroOnItsSideAndEasesBackAfter) {
    prepare(10);
    place("templates/track/wallZone.json", {0.f, 0.f, 10.f});
    putHero({2.f, 0.f, 12.f});
    EXPECT_EQ((h->*heroInspector::minXLimit), 1.f);
    EXPECT_EQ((h->*heroInspector::maxXLimit), settings->xMoveLimit);
    putHero({2.f, 0.f, 40.f});
    frames(31);
    EXPECT_FLOAT_EQ((h->*heroInspector::minXLimit), -settings->xMoveLimit);
    putHero({-2.f, 0.f, 12.f});
    EXPECT_EQ((h->*heroInspector::minXLimit), -settings->xMoveLimit);
    EXPECT_EQ((h->*heroInspector::maxXLimit), -1.f);
}

TEST_F(TrackFixture, EscalatorCarriesTheHeroToItsExitAndSetsItDown) {
    prepare(10);
    engine::Object& esc = place("templates/track/escalator.json", {0.f, 0.f, 10.f});
    engine::Object* rider = find("escalator/rider");
    h->SetState(hero::State::move);
    putHero({0.3f, 0.f, 10.f});
    ASSERT_EQ(h->myState, hero::State::escalator);
    EXPECT_EQ(h->node().parent(), &rider->node());
    (h->*heroInspector::moveDistance) =
        40.f;  // keeps the running step's target ahead once the ride is over
    int guard = 0;
    while (h->myState == hero::State::escalator && guard++ < 600) frames(1);
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_EQ(h->node().parent(), nullptr);
    EXPECT_TRUE(h->alreadyEscalate);
    // Set down at the exit point's height; in the same frame the running step eases it on.
    const float exitY = find("escalator/exit/exitPoint")->node().position().y;
    EXPECT_NEAR(h->node().position().y, exitY * (1.f - kFrame * settings->followSpeed), 1e-4f);
    EXPECT_GT(h->node().position().z, 15.f);
    (void)esc;
}

TEST_F(TrackFixture, EscalatorExitReachedWhileRunningDoesNothing) {
    prepare(10);
    place("templates/track/escalator.json", {0.f, 0.f, 10.f});
    h->SetState(hero::State::move);
    const glm::vec3 exit = find("escalator/exit")->node().position();
    putHero(exit - glm::vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_FALSE(h->alreadyEscalate);
}

TEST_F(TrackFixture, EscalatorExitWithoutAnExitPointLetsTheHeroGoAtItsHeight) {
    prepare(10);
    place("templates/track/escalator.json", {0.f, 0.f, 10.f});
    world.scene.destroy(*find("escalator/exit/exitPoint"));
    frames(1);
    h->SetState(hero::State::escalator);
    const glm::vec3 exit = find("escalator/exit")->node().position();
    putHero(exit);
    EXPECT_EQ(h->myState, hero::State::move);
    EXPECT_TRUE(h->alreadyEscalate);
}

TEST_F(TrackFixture, PilesAndZonesOfAnotherCurrencyCarryAMarkThatFollowsTheHerosCurrency) {
    prepare(20);
    engine::Object& euroPile = place("templates/track/moneyStack.json", {0.f, 0.f, 30.f});
    euroPile.get<moneyStack>()->myMoneyType = Money::euro;
    engine::Object& dollarPile = place("templates/track/moneyStack.json", {2.f, 0.f, 30.f});
    engine::Object& euroZone = place("templates/track/countryZone.json", {0.f, 0.f, 50.f});
    euroZone.get<countryZone>()->myMoneyType = Money::euro;
    auto marked = [](engine::Object& o) { return o.get<currencyMark>()->markObj->activeSelf(); };
    frames(1);
    EXPECT_TRUE(marked(euroPile));
    EXPECT_FALSE(marked(dollarPile));
    EXPECT_TRUE(marked(euroZone));
    h->myMoneyState = Money::euro;  // a currency gate turned the stack
    frames(1);
    EXPECT_FALSE(marked(euroPile));
    EXPECT_TRUE(marked(dollarPile));
    EXPECT_FALSE(marked(euroZone));
}
