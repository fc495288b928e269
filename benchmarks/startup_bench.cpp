// Start-up as `stackrun --headless` goes through it, from nothing to the first frame done: the
// content opened, the main scene built (the managers, the hero, the screens and the level the save
// file asks for), and one frame run (which spawns the level). Types are registered once, as a
// process does; every repetition starts from a fresh content tree, so nothing parsed earlier helps.
// Models are read by a background thread: "main_cpu_ms" is the game thread's own CPU time, which
// the wall time approaches when that thread never waits for a model.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "benchmarks/LevelRun.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"

namespace {

void BM_StartupFirstFrame(benchmark::State& state) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / "stackrun-startup-bench").string();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    engine::Log::setEcho(false);
    double buildMs = 0.0, mainCpuMs = 0.0;
    const auto threadMs = [] { return bench::threadCpuSeconds() * 1e3; };
    for (auto _ : state) {
        const double c0 = threadMs();
        const auto t0 = std::chrono::steady_clock::now();
        auto content = std::make_unique<engine::Content>(STACKRUN_SOURCE_DIR "/content");
        engine::Content::setCurrent(content.get());
        auto world = std::make_unique<engine::World>();
        world->storage.setDirectory(dataDir);
        world->input.setScreenSize({1080.f, 1920.f});
        content->install(world->scene);
        world->scene.load("main");
        const auto t1 = std::chrono::steady_clock::now();
        world->frame(1.f / 60.f);
        mainCpuMs += threadMs() - c0;
        buildMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.PauseTiming();  // tearing it down is not start-up
        world.reset();
        engine::Content::setCurrent(nullptr);
        content.reset();
        state.ResumeTiming();
    }
    engine::Log::setEcho(true);
    std::filesystem::remove_all(dataDir, ec);
    state.counters["scene_ms"] = buildMs / static_cast<double>(state.iterations());
    state.counters["main_cpu_ms"] = mainCpuMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartupFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace
