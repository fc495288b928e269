// The ladder: the climb along the path, rungs laid under the hero and paid two banknotes at a
// time from the last filled storage container first, and the end of the climb.
#include <gtest/gtest.h>

#include "game/hero/banknot.h"
#include "support/FinishFixture.h"
#include "support/heroInspector.h"

namespace {

struct LadderTest : FinishFixture {
    // Banknotes laid as rungs: copies of the banknote template standing on their own.
    int rungNotes() const {
        int n = 0;
        for (const engine::Object* o : world.scene.roots())
            n += o->get<banknot>() && !o->pendingDestroy() ? 1 : 0;
        return n;
    }

    // A third storage container, so that containers 0 and 2 can hold banknotes around an empty 1.
    void threeContainers() {
        engine::Object& c = child(h->object(), "storage2", {0.f, 1.3f, -2.9f});
        banknotContainersSerialize rec;
        rec.banknotContainer = &c.node();
        h->banknotsContainers.push_back(rec);
    }
    void store(int container, int n) {
        auto& c = h->banknotsContainers[static_cast<std::size_t>(container)];
        for (int i = 0; i < n; ++i) {
            engine::Object& b = settings->banknotPrefab.spawn(c.banknotContainer.get());
            b.get<banknot>()->myStackNumb = i;
            c.mySecondBanknots.emplace_back(b.get<banknot>());
        }
    }
    std::size_t stored(int container) const {
        return h->banknotsContainers[static_cast<std::size_t>(container)].mySecondBanknots.size();
    }

    void climb(glm::vec3 to) {
        h->ladderPath.points = {{0.f, 0.f, 0.f}, to};
        h->SetState(hero::State::ladder);
    }
};

TEST_F(LadderTest, RungsArePaidFromTheLastFilledContainerThenTheMainStack) {
    prepare(5);
    threeContainers();
    store(0, 3);
    store(2, 4);
    struct Pay {
        std::size_t c0, c2;
        int main;
    };
    const Pay after[] = {{3, 2, 5}, {3, 0, 5}, {1, 0, 5}, {0, 0, 5},
                         {0, 0, 3}, {0, 0, 1}, {0, 0, 0}};
    int rung = 0;
    for (const auto& p : after) {
        SCOPED_TRACE(++rung);
        heroInspector::SpendBanknotToLadder(*h, {0.f, 1.f, 5.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        EXPECT_EQ(stored(0), p.c0);
        EXPECT_EQ(stored(1), 0u);
        EXPECT_EQ(stored(2), p.c2);
        EXPECT_EQ(h->count(), p.main);
        EXPECT_NE(h->myState, hero::State::finish);
    }
    frames(1);
    EXPECT_EQ(liveNotes(), 0);
    EXPECT_EQ(rungNotes(), 14);
    // Every list is empty: the next rung is laid and the ladder is over.
    heroInspector::SpendBanknotToLadder(*h, {0.f, 1.f, 5.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(h->myState, hero::State::finish);
    frames(1);
    EXPECT_EQ(rungNotes(), 16);
}

TEST_F(LadderTest, ARungIsTwoBanknotesSideBySideUnderTheHero) {
    prepare(4);
    const glm::quat r = engine::eulerToQuat({0.f, 30.f, 0.f});
    heroInspector::SpendBanknotToLadder(*h, {2.f, 3.f, 4.f}, r);
    std::vector<engine::Object*> rungs;
    for (engine::Object* o : world.scene.roots())
        if (o->get<banknot>()) rungs.push_back(o);
    ASSERT_EQ(rungs.size(), 2u);
    EXPECT_TRUE(vecNear(rungs[0]->node().position(), {1.f, 3.f, 4.f}));
    EXPECT_TRUE(vecNear(rungs[1]->node().position(), {3.f, 3.f, 4.f}));
    for (engine::Object* o : rungs) {
        EXPECT_NEAR(std::fabs(glm::dot(o->node().rotation(), r)), 1.f, 1e-5f);
        EXPECT_TRUE(vecNear(o->node().child(0)->localEuler(), glm::vec3(0.f)));
    }
    EXPECT_EQ(h->count(), 2);
}

TEST_F(LadderTest, TheClimbLaysARungEachFrameAndAnOddStackEndsWithAOneBanknoteRung) {
    settings->ladderCamPos = {8.f, 10.f, -4.f};
    prepare(9);
    engine::Log::startCapture();
    climb({0.f, 20.f, 20.f});
    EXPECT_TRUE(engine::Log::contains("MOVE LOC CAM"));
    engine::Log::stopCapture();
    EXPECT_FLOAT_EQ((h->*heroInspector::ladderDistance), 0.f);
    const int counts[] = {7, 5, 3, 1, 0};
    for (int i = 0; i < 5; ++i) {
        frames(1);
        EXPECT_EQ(h->count(), counts[i]) << i;
        const float d = 40.f * kFrame * static_cast<float>(i + 1);
        EXPECT_NEAR((h->*heroInspector::ladderDistance), d, 1e-4f);
        EXPECT_TRUE(vecNear(h->node().position(), h->ladderPath.pointAt(d), 1e-4f));
    }
    EXPECT_EQ(h->myState, hero::State::ladder);
    frames(1);  // the first rung with nothing to pay ends the ladder
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_EQ(rungNotes(), 12);
    // Out of money, the hero coasts forward from its last rung and stops within 2 s.
    const glm::vec3 lastRung = h->node().position();
    frames(61);
    EXPECT_EQ(gm->myState, gameManager::State::win);
    EXPECT_GT(h->node().position().z, lastRung.z + 1.f);
    frames(60);
    const glm::vec3 stopped = h->node().position();
    frames(30);
    EXPECT_TRUE(vecNear(h->node().position(), stopped, 1e-4f));
    EXPECT_FLOAT_EQ(stopped.y, lastRung.y);
}

TEST_F(LadderTest, AnEmptyStackLaysTheFirstRungAndFinishes) {
    prepare(0);
    climb({0.f, 20.f, 20.f});
    frames(1);
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_EQ(rungNotes(), 2);
}

// A path shorter than the stack: at its end the climb is over and the level is won, where the
// hero would otherwise hang at the top for ever.
TEST_F(LadderTest, APathShorterThanTheStackEndsTheClimbAtItsEnd) {
    prepare(100);
    climb({0.f, 1.f, 1.5f});  // 1.8 units: three frames of climbing
    frames(3);
    EXPECT_EQ(h->myState, hero::State::ladder);
    EXPECT_TRUE(vecNear(h->node().position(), {0.f, 1.f, 1.5f}, 1e-4f));
    frames(1);
    EXPECT_EQ(h->myState, hero::State::finish);
    EXPECT_EQ(h->count(), 94);
    frames(61);
    EXPECT_EQ(gm->myState, gameManager::State::win);
}

}  // namespace
