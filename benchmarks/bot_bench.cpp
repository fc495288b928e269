// Headless play with the bot, as `stackrun --headless --bot --level NAME` runs it: game seconds
// played per second of wall time, start-up left out (only the frames are timed); beside it the
// same per second of the game thread's CPU time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"

namespace {

constexpr double kGameSeconds = 40.0;
constexpr int kFps = 60;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Played {
    double wall = -1.0;  // negative: the level did not start
    double cpu = 0.0;
};

// Plays the level with the bot; the wall and CPU time of its frames.
Played playLevel(const std::string& level) {
    engine::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.level = level;
    o.fps = kFps;
    o.contentDir = STACKRUN_SOURCE_DIR "/content";
    o.dataDir = (std::filesystem::temp_directory_path() / "stackrun-bench-bot").string();
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
    engine::RunHooks hooks;
    hooks.registerTypes = [] { game::registerGameTypes(); };
    hooks.setupGame = game::setupGame;
    engine::Runner runner(o, hooks);
    if (!runner.start()) return {};
    engine::Log::setEcho(false);
    const auto frames = static_cast<int>(kGameSeconds * kFps);
    const double cpu0 = threadSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !engine::stopRequested(); ++i) runner.frame();
    Played p;
    p.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    p.cpu = threadSeconds() - cpu0;
    runner.finish();
    engine::Log::setEcho(true);
    return p;
}

void BM_BotRealTime(benchmark::State& state) {
    const std::string level = fmt::format("level{}", state.range(0));
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const Played p = playLevel(level);
        if (p.wall < 0.0) {
            state.SkipWithError((level + " did not start").c_str());
            return;
        }
        wall += p.wall;
        cpu += p.cpu;
    }
    const double played = kGameSeconds * static_cast<double>(state.iterations());
    state.counters["realtime_x"] = played / wall;
    state.counters["cpu_x"] = played / cpu;
}
BENCHMARK(BM_BotRealTime)->DenseRange(1, 7)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
