// Headless play with the bot, as `stackrun --headless --bot --level NAME` runs it: game seconds
// played per second of wall time, start-up left out (only the frames are timed); beside it the
// same per second of the game thread's CPU time, which a busy machine disturbs less. Each
// figure is the median of five runs, so one run that a busy machine slows down does not decide
// it.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

#include "benchmarks/LevelRun.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"

namespace {

constexpr double kGameSeconds = 40.0;
constexpr int kFps = 60;

struct Played {
    double wall = -1.0;  // negative: the level did not start
    double cpu = 0.0;
};

// Plays the level with the bot; the wall and CPU time of its frames.
Played playLevel(const std::string& level) {
    engine::RunOptions o = bench::botRun(level, "stackrun-bench-bot");
    o.fps = kFps;
    engine::Runner runner(o, game::runHooks());
    if (!runner.start()) return {};
    engine::Log::setEcho(false);
    const auto frames = static_cast<int>(kGameSeconds * kFps);
    const double cpu0 = bench::threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !engine::stopRequested(); ++i) runner.frame();
    Played p;
    p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    p.cpu = bench::threadCpuSeconds() - cpu0;
    runner.finish();
    engine::Log::setEcho(true);
    return p;
}

void BM_BotRealTime(benchmark::State& state) {
    const std::string level = fmt::format("level{}", state.range(0));
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const Played p = playLevel(level);
        if (p.wall < 0.0) {
            state.SkipWithError((level + " did not start").c_str());
            return;
        }
        wall.push_back(kGameSeconds / p.wall);
        cpu.push_back(kGameSeconds / p.cpu);
    }
    state.counters["realtime_x"] = bench::median(wall);
    state.counters["cpu_x"] = bench::median(cpu);
}
BENCHMARK(BM_BotRealTime)->DenseRange(1, 7)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
