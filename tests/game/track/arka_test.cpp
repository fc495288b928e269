// Math gates: captions, the count table, the pair's neighbour and the loss on a large reduce.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/hero/banknot.h"
#include "game/track/arkaMain.h"
#include "support/TrackFixture.h"

namespace {

struct GateCase {
    arkaMain::Type type;
    arkaMain::Role role;
    float k;
    int stack;
    int after;
    const char* caption;
};

struct ArkaCountTest : TrackFixture, ::testing::WithParamInterface<GateCase> {};

arkaMain& gateAt(TrackFixture& f, glm::vec3 at) {
    return *f.place("templates/track/arka.json", at).get<arkaMain>();
}

using T = arkaMain::Type;
using R = arkaMain::Role;

}  // namespace

TEST_P(ArkaCountTest, TheHeroThroughTheGateChangesTheStackByTheTable) {
    const GateCase& c = GetParam();
    prepare(c.stack);
    arkaMain& gate = gateAt(*this, {2.f, 0.f, 10.f});
    gate.myType = c.type;
    gate.myRole = c.role;
    gate.influenceAmout = c.k;
    frames(1);
    EXPECT_EQ(gate.myText->text, c.caption);
    putHero({2.f, 0.f, 10.f});
    EXPECT_EQ(h->count(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArkaCountTest,
    ::testing::Values(GateCase{T::add_sub, R::increase, 10.f, 5, 15, "+10"},
                      GateCase{T::mult_div, R::increase, 2.f, 10, 30, "x2"},
                      GateCase{T::mult_div, R::reduce, 2.f, 10, 5, "/2"},
                      GateCase{T::mult_div, R::reduce, 4.f, 10, 8, "/4"},          // round(2.5) = 2
                      GateCase{T::add_sub, R::reduce, 2.9f, 10, 8, "-2.9"},        // truncated
                      GateCase{T::add_sub, R::increase, 2.9f, 10, 12, "+2.9"},     // truncated
                      GateCase{T::mult_div, R::increase, 0.25f, 10, 12, "x0.25"},  // round(2.5) = 2
                      GateCase{T::mult_div, R::increase, 0.35f, 10, 14, "x0.35"},  // round(3.5) = 4
                      GateCase{T::mult_div, R::reduce, 1.5f, 9, 3, "/1.5"}));

TEST_F(TrackFixture, ArkaLookShowsTheArrowsOfItsRoleInTheSpriteColour) {
    prepare(5);
    arkaMain& up = gateAt(*this, {2.f, 0.f, 10.f});
    arkaMain& down = gateAt(*this, {-2.f, 0.f, 10.f});
    down.myRole = arkaMain::Role::reduce;
    down.spriteColor = engine::Color{1.f, 0.f, 0.f, 1.f};
    frames(1);
    EXPECT_TRUE(up.upArrsObj->activeSelf());
    EXPECT_FALSE(up.downArrsObj->activeSelf());
    EXPECT_FALSE(down.upArrsObj->activeSelf());
    EXPECT_TRUE(down.downArrsObj->activeSelf());
    for (engine::Object* o :
         {down.upArrsObj.get(), down.downArrsObj.get(), &down.myGlowSpriteR->object()})
        EXPECT_EQ(o->get<engine::SpriteRenderer>()->color.r, 1.f) << o->name();
    EXPECT_EQ(down.myGlowSpriteR->color.g, 0.f);
}

TEST_F(TrackFixture, ArkaIncreaseAddsThenGoesAfterAFifthOfASecondAndSinksItsNeighbour) {
    prepare(5);
    engine::Object& pair = place("templates/track/arkaPair.json", {0.f, 0.f, 10.f});
    engine::Handle<engine::Object> right = find("arkaPair/right");
    engine::Object* left = find("arkaPair/left");
    ASSERT_TRUE(right && left);
    putHero({1.9f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 15);
    EXPECT_TRUE(right) << "an increasing gate stays 0.2 s";
    frames(12);
    EXPECT_FALSE(right);
    EXPECT_NE(find("buffEffect"), nullptr);
    frames(60);
    EXPECT_NEAR(left->node().position().y, -20.f, 1e-3f);
    EXPECT_NEAR(left->node().position().x, -1.9f, 1e-4f);
    (void)pair;
}

TEST_F(TrackFixture, ArkaReduceGoesAtOnceAndSinksItsNeighbour) {
    prepare(10);
    place("templates/track/arkaPair.json", {0.f, 0.f, 10.f});
    find("arkaPair/left")->get<arkaMain>()->myRole = arkaMain::Role::reduce;
    find("arkaPair/left")->get<arkaMain>()->influenceAmout = 3.f;
    engine::Handle<engine::Object> left = find("arkaPair/left");
    engine::Object* right = find("arkaPair/right");
    putHero({-1.9f, 0.f, 10.f});
    EXPECT_EQ(h->count(), 7);
    EXPECT_FALSE(left);
    EXPECT_NE(find("buff2Effect"), nullptr);
    frames(62);
    EXPECT_NEAR(right->node().position().y, -20.f, 1e-3f);
}

// A reducing gate takes its count from the top: the bottom of the stack stays, down to a single
// banknote, which keeps the run going.
TEST_F(TrackFixture, ArkaReduceTakesFromTheTopAndLeavesTheBottom) {
    prepare(10);
    std::vector<banknot*> before;
    for (auto& b : h->myBanknots) before.push_back(b.get());
    for (const auto& [take, z, left] : {std::tuple{3, 10.f, 7}, std::tuple{6, 20.f, 1}}) {
        SCOPED_TRACE(take);
        arkaMain& gate = gateAt(*this, {2.f, 0.f, z});
        gate.myRole = arkaMain::Role::reduce;
        gate.influenceAmout = static_cast<float>(take);
        putHero({2.f, 0.f, z});
        ASSERT_EQ(h->count(), left);
        EXPECT_NE(h->myState, hero::State::loose);
        for (int i = 0; i < left; ++i)
            EXPECT_EQ(h->myBanknots[static_cast<std::size_t>(i)].get(),
                      before[static_cast<std::size_t>(i)])
                << i;
    }
}

TEST_F(TrackFixture, ArkaReducingMoreThanTheStackLosesTheRun) {
    prepare(12);
    arkaMain& gate = gateAt(*this, {2.f, 0.f, 10.f});
    gate.myRole = arkaMain::Role::reduce;
    gate.influenceAmout = 30.f;
    putHero({2.f, 0.f, 10.f});
    EXPECT_EQ(h->myState, hero::State::loose);
}

TEST_F(TrackFixture, ArkaIncreaseUnderTheCutLockAddsNothingButStillGoes) {
    prepare(5);
    engine::Handle<engine::Object> gate = &gateAt(*this, {2.f, 0.f, 10.f}).object();
    h->alreadyInCut = true;
    putHero({2.f, 0.f, 10.f});
    frames(13);
    EXPECT_EQ(h->count(), 5);
    EXPECT_FALSE(gate);
}

TEST_F(TrackFixture, ArkaIgnoresBodiesOtherThanTheHeros) {
    prepare(5);
    engine::Handle<engine::Object> gate = &gateAt(*this, {2.f, 0.f, 10.f}).object();
    engine::Log::startCapture();
    strayBody({2.f, 1.f, 10.f});
    frames(20);
    EXPECT_FALSE(engine::Log::contains("ARKA GET PLAYER"));
    engine::Log::stopCapture();
    EXPECT_TRUE(gate);
    EXPECT_EQ(h->count(), 5);
}
