// Headless play with the bot, as `stackrun --headless --bot --level NAME` runs it: game seconds
// played per second of wall time, start-up left out (the runner hands the world to a driver
// that times only the frames).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"

namespace {

constexpr double kGameSeconds = 40.0;
constexpr int kFps = 60;

// Plays the level with the bot; the wall time of its frames.
double playLevel(const std::string& level) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / "stackrun-bench-bot").string();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    engine::RunOptions defaults;
    defaults.contentDir = STACKRUN_SOURCE_DIR "/content";
    engine::RunHooks hooks;
    hooks.registerTypes = [] { game::registerGameTypes(); };
    hooks.setupGame = game::setupGame;
    double wall = 0.0;
    hooks.runWindow = [&wall](engine::World& world, const engine::RunOptions&) {
        engine::Log::setEcho(false);
        const auto frames = static_cast<int>(kGameSeconds * kFps);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames && !engine::stopRequested(); ++i) world.frame(1.f / kFps);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return 0;
    };
    const std::vector<std::string> args = {"stackrun", "--bot",      "--level",
                                           level,      "--data-dir", dir};
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    engine::runMain(static_cast<int>(argv.size()), argv.data(), defaults, hooks);
    engine::Log::setEcho(true);
    return wall;
}

void BM_BotRealTime(benchmark::State& state) {
    const std::string level = fmt::format("level{}", state.range(0));
    double wall = 0.0;
    for (auto _ : state) wall += playLevel(level);
    state.counters["realtime_x"] = kGameSeconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_BotRealTime)->DenseRange(1, 7)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
