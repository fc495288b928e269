// Costs of the tween library at the scale of a currency flip over a tall stack.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/app/World.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<Object*> makeObjects(World& world, int n) {
    std::vector<Object*> objs;
    for (int i = 0; i < n; ++i) objs.push_back(&world.scene.create("note"));
    return objs;
}

void nextFrame(Time& t) {
    t.deltaTime = t.unscaledDeltaTime = 1.f / 60;
    ++t.frameCount;
}

// Wall time of the measured part only, reported as nanoseconds per item.
struct NsPerItem {
    double ns = 0.0;
    Clock::time_point t0;
    void begin() { t0 = Clock::now(); }
    void end() { ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count(); }
    benchmark::Counter counter(const benchmark::State& state, int itemsPerIteration) const {
        return benchmark::Counter(ns /
                                  (static_cast<double>(state.iterations()) * itemsPerIteration));
    }
};

}  // namespace

// Every banknote of a tall stack moving at once: one frame of 10,000 running tweens.
static void BM_TweenRunning(benchmark::State& state) {
    constexpr int kTweens = 10000;
    World world;
    world.tweens.setup(true, true, TweenLog::Quiet, kTweens, 0);
    auto objs = makeObjects(world, kTweens);
    for (int i = 0; i < kTweens; ++i)
        world.tweens.moveLocal(*objs[i], {0, 0.1f * i, 0}, 1e6f).setEase(Ease::InOutSine);
    nextFrame(world.time);
    world.tweens.advance(world.time);
    NsPerItem clock;
    clock.begin();
    for (auto _ : state) {
        nextFrame(world.time);
        world.tweens.advance(world.time);
    }
    clock.end();
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["ns_per_tween"] = clock.counter(state, kTweens);
}
BENCHMARK(BM_TweenRunning);

// A range add of 1,000 banknotes: each gets a tween with a completion callback in one frame.
static void BM_TweenCreate(benchmark::State& state) {
    constexpr int kTweens = 1000;
    World world;
    world.tweens.setup(true, true, TweenLog::Quiet, 1000, 2000);
    auto objs = makeObjects(world, kTweens);
    int done = 0;
    NsPerItem clock;
    for (auto _ : state) {
        clock.begin();
        for (int i = 0; i < kTweens; ++i)
            world.tweens.moveLocal(*objs[i], {0, 0.1f * i, 0}, 0.35f).onComplete([&done] {
                ++done;
            });
        clock.end();
        state.PauseTiming();
        world.tweens.clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["ns_per_tween"] = clock.counter(state, kTweens);
}
BENCHMARK(BM_TweenCreate);

// 1,000 delayed calls owned by banknotes, created and run until all have fired.
static void BM_DelayedCalls(benchmark::State& state) {
    constexpr int kCalls = 1000;
    World world;
    world.tweens.setup(true, true, TweenLog::Quiet, 1000, 2000);
    auto objs = makeObjects(world, kCalls);
    int fired = 0;
    NsPerItem clock;
    clock.begin();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i)
            world.tweens.delayedCall(
                0.05f, [&fired] { ++fired; }, true, objs[i]);
        for (int f = 0; f < 3; ++f) {
            nextFrame(world.time);
            world.tweens.advance(world.time);
        }
    }
    clock.end();
    if (fired != kCalls * static_cast<int>(state.iterations()))
        state.SkipWithError("delayed calls missed");
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["ns_per_call"] = clock.counter(state, kCalls);
}
BENCHMARK(BM_DelayedCalls);
