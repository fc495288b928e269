// Storage containers of pile mode: the re-balance thresholds, the transfers into and out of
// storage with the hand's shift, full and empty containers, and re-balances that overlap.
#include <gtest/gtest.h>

#include <set>

#include "game/hero/heroHand.h"
#include "support/HeroFixture.h"
#include "support/heroInspector.h"

namespace {

struct StorageTest : HeroFixture {
    glm::vec3 handHome{0.f};
    float step = 0.f;  // how far the hand slides aside

    void SetUp() override {
        HeroFixture::SetUp();
        settings->maxThreshold = 100;
        settings->stayTreshold = 20;
        settings->minTreshold = 10;
        h->pile = true;
        handHome = h->myHand->node().localPosition();
        step = h->banknotsContainer->position().z - container(0).banknotContainer->position().z;
    }

    banknotContainersSerialize& container(int i) {
        return h->banknotsContainers[static_cast<std::size_t>(i)];
    }
    std::size_t stored(int i) { return container(i).mySecondBanknots.size(); }
    void add(int n) {
        for (int i = 0; i < n; ++i) heroInspector::AddBanknot(*h);
    }
    void remove(int n) {
        for (int i = 0; i < n; ++i) heroInspector::DestroyBanknot(*h);
    }
    float handZ() const { return h->myHand->node().localPosition().z; }

    // Every banknote is in one list only, at rest in the slot of its index under that list's node.
    void expectSettled() {
        std::set<const banknot*> seen;
        auto check = [&](const std::vector<engine::Ref<banknot>>& list,
                         const engine::Node* parent) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                const banknot* b = list[i].get();
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(seen.insert(b).second) << "banknote in two places";
                EXPECT_EQ(b->myStackNumb, static_cast<int>(i));
                EXPECT_EQ(b->node().parent(), parent);
                EXPECT_TRUE(
                    vecNear(b->node().localPosition(), h->slot(static_cast<int>(i)), 1e-3f));
                EXPECT_FALSE(b->inMove);
            }
        };
        check(h->myBanknots, h->banknotsContainer.get());
        for (auto& c : h->banknotsContainers) check(c.mySecondBanknots, c.banknotContainer.get());
    }
    std::size_t total() {
        std::size_t n = h->myBanknots.size();
        for (auto& c : h->banknotsContainers) n += c.mySecondBanknots.size();
        return n;
    }
};

TEST_F(StorageTest, WithoutPileModeTheStackStaysInOnePieceAndTheHandOpensBelowNinety) {
    h->pile = false;
    prepare(89);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 1);
    add(1);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 0);
    add(200);
    frames(30);
    EXPECT_EQ(h->count(), 290);
    EXPECT_EQ(stored(0) + stored(1), 0u);
    EXPECT_FALSE((h->*heroInspector::severalStacks));
}

TEST_F(StorageTest, PastTheThresholdTheLowerPartGoesIntoTheFirstContainer) {
    prepare(100);
    std::vector<banknot*> before;
    for (auto& r : h->myBanknots) before.push_back(r.get());
    add(1);
    before.push_back(h->myBanknots.back().get());
    EXPECT_EQ(stored(0), 0u);
    EXPECT_EQ((h->*heroInspector::transferStackNumb), 0);
    EXPECT_EQ((h->*heroInspector::busyCount), 0);
    frames(5);  // the transfer waits 0.1 s
    EXPECT_EQ(stored(0), 0u);
    frames(2);
    ASSERT_EQ(stored(0), 81u);
    ASSERT_EQ(h->count(), 20);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(container(0).mySecondBanknots[static_cast<std::size_t>(i)].get(),
                  before[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(note(i).myStackNumb, i);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(&note(i), before[static_cast<std::size_t>(81 + i)]);
    EXPECT_TRUE(container(0).mySecondBanknots[5]->inMove);
    EXPECT_EQ(h->myHand->curRound, 1);
    frames(60);
    expectSettled();
    EXPECT_NEAR(handZ(), handHome.z - step, 1e-4f);
    add(1);  // the next hand update sees storage in use
    EXPECT_TRUE((h->*heroInspector::severalStacks));
    EXPECT_EQ((h->*heroInspector::busyCount), 1);
    EXPECT_EQ(h->myHandAnim->getInteger("animInt"), 0);
}

TEST_F(StorageTest, TheSecondContainerFillsNextAndTheHandStays) {
    prepare(100);
    add(1);
    frames(70);
    add(81);  // 101 again
    frames(70);
    EXPECT_EQ(stored(0), 81u);
    EXPECT_EQ(stored(1), 81u);
    EXPECT_EQ(h->count(), 20);
    EXPECT_EQ(h->myHand->curRound, 2);
    EXPECT_NEAR(handZ(), handHome.z - step, 1e-4f);
    expectSettled();

    add(130);  // both full and the stack at 150
    engine::Log::startCapture();
    add(1);
    EXPECT_TRUE(engine::Log::contains("ALL CONTAINERS FULL"));
    engine::Log::stopCapture();
    frames(70);
    EXPECT_EQ(h->count(), 151);
    EXPECT_EQ(stored(0) + stored(1), 162u);
}

TEST_F(StorageTest, FallingBelowTheLowerThresholdPoursTheLastContainerBack) {
    prepare(100);
    add(1);
    frames(70);
    add(81);
    frames(70);
    const std::vector<engine::Ref<banknot>> second = container(1).mySecondBanknots;
    remove(10);  // 10 left, at the threshold but not below it: the containers stay
    frames(7);
    EXPECT_EQ(stored(1), 81u);
    EXPECT_EQ(h->count(), 10);
    remove(1);  // 9 left: container 1 comes back on top, its bottom banknote first
    frames(7);
    EXPECT_EQ(stored(1), 0u);
    EXPECT_EQ(stored(0), 81u);
    ASSERT_EQ(h->count(), 90);
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(&note(9 + static_cast<int>(i)), second[i].get()) << i;
    EXPECT_EQ(note(9).myStackNumb, 9);
    frames(20);
    expectSettled();
    EXPECT_NEAR(handZ(), handHome.z - step, 1e-4f);  // a container is still in use
    EXPECT_EQ(h->myHand->curRound, 2);               // pouring back keeps the round

    remove(81);  // 9 again: container 0 comes back and the hand slides home
    frames(40);
    EXPECT_EQ(stored(0), 0u);
    EXPECT_EQ(h->count(), 90);
    expectSettled();
    EXPECT_NEAR(handZ(), handHome.z, 1e-4f);
    engine::Log::startCapture();
    remove(85);
    EXPECT_TRUE(engine::Log::contains("ALL CONTAINERS EMPTY"));
    engine::Log::stopCapture();
}

// A gate that takes the whole main stack while a container holds banknotes does not end the run:
// the container comes back onto the empty hand straight away.
TEST_F(StorageTest, EmptyingTheMainStackPoursTheLastContainerBackAtOnce) {
    prepare(100);
    add(1);
    frames(70);
    ASSERT_EQ(stored(0), 81u);
    h->DeleteRangeBanknots(0, h->count(), "-20");
    EXPECT_EQ(h->count(), 0);
    EXPECT_NE(h->myState, hero::State::loose);
    frames(7);  // one transfer delay, before the hand update of the deletion's feedback
    EXPECT_EQ(stored(0), 0u);
    EXPECT_EQ(h->count(), 81);
    frames(40);
    expectSettled();
    EXPECT_NEAR(handZ(), handHome.z, 1e-4f);
}

// Two re-balances inside the transfer delay schedule the same transfer twice: the second must
// neither store banknotes into the filled container again nor bring any back twice.
TEST_F(StorageTest, OverlappingReBalancesNeitherDuplicateNorLoseABanknote) {
    prepare(100);
    add(1);
    frames(1);
    add(1);  // 102, container 0 still empty: the same transfer again, a frame later
    EXPECT_EQ((h->*heroInspector::busyCount), 0);
    for (int i = 0; i < 10 && stored(0) == 0; ++i) frames(1);
    ASSERT_EQ(stored(0), 82u);
    add(30);  // the second transfer finds more than stayTreshold on the hand
    frames(70);
    EXPECT_EQ(stored(0), 82u);
    EXPECT_EQ(h->count(), 50);
    EXPECT_EQ(total(), 132u);
    expectSettled();
    EXPECT_NEAR(handZ(), handHome.z - step, 1e-4f);

    add(51);
    frames(70);  // both containers full
    remove(11);  // 9: container 1 is to come back
    frames(1);
    remove(1);  // 8: the same transfer again
    frames(70);
    EXPECT_EQ(stored(1), 0u);
    EXPECT_EQ(stored(0), 82u);
    EXPECT_EQ(h->count(), 89);
    EXPECT_EQ(total(), 171u);
    expectSettled();
}

}  // namespace
