// The heaviest frames of real play, as `stackrun --headless --bot --level level6` plays them: the
// frame in which level6's big increasing gate adds its banknotes (the bot takes the x2 gate in the
// fly zone: 378 on a stack of 189), its time and heap allocations on the level's first run in a
// fresh world; and the allocations of every frame of a second run of the level, once the first
// has brought the pools and buffers to their size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/LevelRun.h"
#include "engine/app/FrameProfile.h"
#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"

namespace {

using Clock = std::chrono::steady_clock;
using State = gameManager::State;
constexpr int kFrameLimit = 200 * 60;
constexpr int kBurst = 200;  // banknotes added in one frame that make it the gate's frame

std::size_t allocations() {
    return engine::FrameProfile::allocationCounter ? engine::FrameProfile::allocationCounter() : 0;
}

State gameState() {
    const gameManager* gm = gameManager::Instance.get();
    return gm ? gm->myState : State::wait;
}

int stack() {
    const gameManager* gm = gameManager::Instance.get();
    const hero* h = gm ? gm->_hero.get() : nullptr;
    return h ? h->count() : 0;
}

// A bot run of the level, started and quiet; none (and the benchmark skipped) if it fails.
std::unique_ptr<engine::Runner> startLevel(const std::string& level, benchmark::State& state) {
    auto runner = std::make_unique<engine::Runner>(bench::botRun(level, "stackrun-bench-frames"),
                                                   game::runHooks());
    if (!runner->start()) {
        state.SkipWithError((level + " did not start").c_str());
        return nullptr;
    }
    engine::Log::setEcho(false);
    return runner;
}

void BM_BigGateFrameLevel6(benchmark::State& state) {
    std::vector<double> us;
    std::size_t worstAllocations = 0;
    int added = 0;
    for (auto _ : state) {
        auto started = startLevel("level6", state);
        if (!started) return;
        engine::Runner& runner = *started;
        int before = stack();
        while (static_cast<int>(runner.framesRun()) < kFrameLimit) {
            const std::size_t a = allocations();
            const auto t0 = Clock::now();
            runner.frame();
            const double dt = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            const std::size_t made = allocations() - a;
            const int now = stack();
            if (now - before >= kBurst) {
                us.push_back(dt);
                worstAllocations = std::max(worstAllocations, made);
                added = now - before;
                break;
            }
            before = now;
        }
        runner.finish();
        engine::Log::setEcho(true);
    }
    state.counters["gate_frame_us"] = bench::median(us);
    state.counters["gate_frame_allocations"] = static_cast<double>(worstAllocations);
    state.counters["banknotes_added"] = added;
}
BENCHMARK(BM_BigGateFrameLevel6)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_HeavyLevelSecondRunAllocations(benchmark::State& state) {
    std::size_t worst = 0;
    int frames = 0;
    for (auto _ : state) {
        auto started = startLevel("level6", state);
        if (!started) return;
        engine::Runner& runner = *started;
        auto more = [&] { return static_cast<int>(runner.framesRun()) < kFrameLimit; };
        while (more() && gameState() != State::win) runner.frame();   // the first run
        while (more() && gameState() != State::play) runner.frame();  // its results, the reload
        for (int i = 0; i < 60 && more(); ++i) runner.frame();        // the level's first second
        while (more() && gameState() == State::play) {
            const std::size_t a = allocations();
            runner.frame();
            // The frame that ends the level writes the save and the analytics: not a play frame.
            if (gameState() != State::play) break;
            worst = std::max(worst, allocations() - a);
            ++frames;
        }
        runner.finish();
        engine::Log::setEcho(true);
    }
    state.counters["max_frame_allocations"] = static_cast<double>(worst);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_HeavyLevelSecondRunAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
