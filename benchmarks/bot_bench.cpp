// Headless play with the bot, as `stackrun --headless --bot --level NAME` runs it: game seconds
// played per second of wall time, start-up left out (only the frames are timed).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"

namespace {

constexpr double kGameSeconds = 40.0;
constexpr int kFps = 60;

// Plays the level with the bot; the wall time of its frames, or a negative time if it failed.
double playLevel(const std::string& level) {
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
    if (!runner.start()) return -1.0;
    engine::Log::setEcho(false);
    const auto frames = static_cast<int>(kGameSeconds * kFps);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !engine::stopRequested(); ++i) runner.frame();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    runner.finish();
    engine::Log::setEcho(true);
    return wall;
}

void BM_BotRealTime(benchmark::State& state) {
    const std::string level = fmt::format("level{}", state.range(0));
    double wall = 0.0;
    for (auto _ : state) {
        const double w = playLevel(level);
        if (w < 0.0) {
            state.SkipWithError((level + " did not start").c_str());
            return;
        }
        wall += w;
    }
    state.counters["realtime_x"] = kGameSeconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_BotRealTime)->DenseRange(1, 7)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
