#include <gtest/gtest.h>

#include <vector>

#include "engine/app/World.h"
#include "support/AllocCounter.h"

using namespace engine;

namespace {

constexpr int kObjects = 1000;
void* volatile g_sink = nullptr;  // keeps the probe allocation from being optimised away

// One burst like a currency flip of a tall stack: per object a delayed call, a move with a
// completion callback, a path hop and a half turn, all run to completion.
int burst(World& world, const std::vector<Object*>& objs) {
    int done = 0;
    for (int i = 0; i < kObjects; ++i) {
        Object& o = *objs[i];
        const glm::vec3 slot{0, 0.1f * i, 0};
        const glm::vec3 hop[] = {slot + glm::vec3(0, 3, 0), slot};
        world.tweens.delayedCall(
            0.001f * i, [&done] { ++done; }, true, &o);
        world.tweens.moveLocal(o, slot, 0.35f).setEase(Ease::InOutSine).onComplete([&done] {
            ++done;
        });
        world.tweens.path(o, hop, 2, 0.35f, true).setEase(Ease::InOutSine).setDelay(0.2f);
        world.tweens.rotateLocal(o, {0, 0, 180}, 0.35f).onComplete([&done] { ++done; });
    }
    for (int f = 0; f < 60; ++f) world.frame(1.f / 60);
    return done;
}

}  // namespace

TEST(TweenAlloc, WarmTweensAndDelayedCallsAllocateNothing) {
    World world;
    world.tweens.setup(true, true, TweenLog::Verbose, 1000, 2000);
    std::vector<Object*> objs;
    for (int i = 0; i < kObjects; ++i) objs.push_back(&world.scene.create("note"));
    ASSERT_EQ(burst(world, objs), 3 * kObjects);  // warm-up: the pools grow to their size
    ASSERT_EQ(world.tweens.activeCount(), 0u);

    engine_test::AllocCounter::start();
    const int done = burst(world, objs);
    const std::size_t allocations = engine_test::AllocCounter::stop();
    EXPECT_EQ(done, 3 * kObjects);
    EXPECT_EQ(allocations, 0u);
}

// Room made ahead (between frames) is what a burst past the capacity uses: the frame that
// starts them allocates nothing, its log line included.
TEST(TweenAlloc, RoomMadeAheadServesABurstPastTheCapacity) {
    World world;
    world.tweens.setup(true, true, TweenLog::Verbose, 100, 200);
    std::vector<Object*> objs;
    for (int i = 0; i < kObjects; ++i) objs.push_back(&world.scene.create("note"));
    world.tweens.reserve(3 * kObjects);
    for (int f = 0; f < 2; ++f) world.frame(1.f / 60);  // the world's own first frames
    int done = 0;
    engine_test::AllocCounter::start();
    // A range add's motions: a delayed start, then a rise and a half turn.
    for (Object* o : objs)
        world.tweens.delayedCall(
            0.f,
            [&world, &done, o] {
                world.tweens.moveLocal(*o, {0, 1, 0}, 0.35f).onComplete([&done] { ++done; });
                world.tweens.rotateLocal(*o, {0, 0, 180}, 0.35f).onComplete([&done] { ++done; });
            },
            true, o);
    for (int f = 0; f < 30; ++f) world.frame(1.f / 60);
    const std::size_t allocations = engine_test::AllocCounter::stop();
    EXPECT_EQ(done, 2 * kObjects);
    EXPECT_EQ(allocations, 0u);
    EXPECT_GE(world.tweens.capacity(), 2 * kObjects) << "it doubled as more ran at once";
}

TEST(TweenAlloc, CounterSeesAllocations) {
    engine_test::AllocCounter::start();
    auto* v = new std::vector<int>(100);
    g_sink = v;
    delete v;
    EXPECT_EQ(engine_test::AllocCounter::stop(), 2u);
}
