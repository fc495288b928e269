// The frame in which a level is won: the finish report and the progression event go to the
// analytics file, the win page shows and the save file is replaced. Each repetition plays the
// next main level from a fresh scene load for a second, then wins it in one frame; the figure is
// the median of those frames, so one frame that waited for a busy disk or core fails nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/flow/gameManager.h"

namespace {

constexpr int kWins = 15;
constexpr float kDt = 1.f / 60.f;

void BM_LevelFinishFrame(benchmark::State& state) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / "stackrun-finish-bench").string();
    std::vector<double> frameMs;
    for (auto _ : state) {
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::Content content(STACKRUN_SOURCE_DIR "/content");
        engine::Content::setCurrent(&content);
        engine::Log::setEcho(false);
        {
            engine::World world;
            world.storage.setDirectory(dataDir);
            world.input.setScreenSize({1080.f, 1920.f});
            content.install(world.scene);
            world.scene.load("main");
            for (int win = 0; win < kWins; ++win) {
                world.frame(kDt);
                world.input.press({540.f, 960.f});
                world.frame(kDt);
                world.input.release();
                for (int f = 0; f < 60; ++f) world.frame(kDt);
                // Earlier saves are on the disk: the frame below pays for its own only.
                world.storage.flush();
                world.tweens.delayedCall(
                    0.f, [] { gameManager::Instance->SetState(gameManager::State::win); }, true);
                const auto t0 = std::chrono::steady_clock::now();
                world.frame(kDt);
                frameMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
                if (gameManager::Instance->myState != gameManager::State::win) {
                    state.SkipWithError("the level was not won");
                    break;
                }
                world.scene.requestLoad("main");
                world.frame(kDt);
            }
        }
        engine::Log::setEcho(true);
        engine::Content::setCurrent(nullptr);
    }
    std::filesystem::remove_all(dataDir);
    std::sort(frameMs.begin(), frameMs.end());
    if (frameMs.empty()) return;
    state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
    state.counters["max_frame_ms"] = frameMs.back();
}
BENCHMARK(BM_LevelFinishFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
