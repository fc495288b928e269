// Costs of the tween library at the scale of a currency flip over a tall stack.
#include <benchmark/benchmark.h>
#include <time.h>

#include <vector>

#include "engine/app/World.h"

using namespace engine;

namespace {

std::vector<Object*> makeObjects(World& world, int n) {
    std::vector<Object*> objs;
    for (int i = 0; i < n; ++i) objs.push_back(&world.scene.create("note"));
    return objs;
}

void nextFrame(Time& t) {
    t.deltaTime = t.unscaledDeltaTime = 1.f / 60;
    ++t.frameCount;
}

double threadNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// The thread's CPU time in the measured part only, reported as nanoseconds per item: on a
// machine shared with builds, wall time would count the waits for a core as well.
struct NsPerItem {
    double ns = 0.0;
    double t0 = 0.0;
    void begin() { t0 = threadNs(); }
    void end() { ns += threadNs() - t0; }
    benchmark::Counter counter(const benchmark::State& state, int itemsPerIteration) const {
        return benchmark::Counter(ns /
                                  (static_cast<double>(state.iterations()) * itemsPerIteration));
    }
};

}  // namespace

// 10,000 float tweens, linear, each with a completion callback: the tween record's own cost,
// with as little of the scene in the figure as a tween can have.
namespace {

constexpr int kFloatTweens = 10000;

void startFloatTweens(World& world, const std::vector<Object*>& objs, std::vector<float>& values,
                      float duration, int& done) {
    for (int i = 0; i < kFloatTweens; ++i)
        world.tweens.value(*objs[i], &values[i], 1.f + i, duration)
            .setEase(Ease::Linear)
            .onComplete([&done] { ++done; });
}

}  // namespace

// One frame of them all running.
static void BM_TweenRunning(benchmark::State& state) {
    World world;
    world.tweens.setup(true, true, TweenLog::Quiet, kFloatTweens, 0);
    auto objs = makeObjects(world, kFloatTweens);
    std::vector<float> values(kFloatTweens, 0.f);
    int done = 0;
    startFloatTweens(world, objs, values, 1e6f, done);
    nextFrame(world.time);
    world.tweens.advance(world.time);
    NsPerItem clock;
    clock.begin();
    for (auto _ : state) {
        nextFrame(world.time);
        world.tweens.advance(world.time);
    }
    clock.end();
    benchmark::DoNotOptimize(values.data());
    if (done != 0 || values[1] <= 0.f) state.SkipWithError("the tweens did not run");
    state.SetItemsProcessed(state.iterations() * kFloatTweens);
    state.counters["ns_per_tween"] = clock.counter(state, kFloatTweens);
}
BENCHMARK(BM_TweenRunning)->Repetitions(5);

// Creating them: the tween, its ease and its callback.
static void BM_TweenCreate(benchmark::State& state) {
    World world;
    world.tweens.setup(true, true, TweenLog::Quiet, kFloatTweens, 0);
    auto objs = makeObjects(world, kFloatTweens);
    std::vector<float> values(kFloatTweens, 0.f);
    int done = 0;
    NsPerItem clock;
    for (auto _ : state) {
        clock.begin();
        startFloatTweens(world, objs, values, 0.35f, done);
        clock.end();
        state.PauseTiming();
        world.tweens.clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations() * kFloatTweens);
    state.counters["ns_per_tween"] = clock.counter(state, kFloatTweens);
}
BENCHMARK(BM_TweenCreate)->Repetitions(5);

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
