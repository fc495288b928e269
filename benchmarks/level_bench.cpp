// The draw calls of the game's levels as a player sees them: each main level from the authored
// content, started with a tap and drawn every half second of its first five seconds of running.
// The figure checked is the most draw calls any of those frames took.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/data/Content.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Headless.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"

namespace {

void BM_LevelDrawCalls(benchmark::State& state) {
    engine::gfx::HeadlessContext context;
    std::string error;
    if (!context.create(error)) {
        state.SkipWithError(("no headless OpenGL ES: " + error).c_str());
        return;
    }
    engine::registerEngineTypes();
    game::registerGameTypes();
    const glm::ivec2 size(540, 960);
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / "stackrun-level-bench").string();
    int worst = 0;
    for (auto _ : state) {
        for (int level = 1; level <= 7; ++level) {
            std::filesystem::remove_all(dataDir);
            std::filesystem::create_directories(dataDir);
            engine::Content content(STACKRUN_SOURCE_DIR "/content");
            engine::Content::setCurrent(&content);
            if (!game::forceLevel("level" + std::to_string(level)).empty()) {
                state.SkipWithError("a main level does not load");
                return;
            }
            {
                engine::World world;
                world.storage.setDirectory(dataDir);
                world.input.setScreenSize({1080.f, 1920.f});
                content.install(world.scene);
                world.scene.load("main");
                engine::gfx::Graphics graphics;
                engine::gfx::RenderTarget target;
                target.create(size, 1);
                const float dt = 1.f / 60.f;
                world.frame(dt);
                world.input.press({540.f, 960.f});
                world.frame(dt);
                world.input.release();
                for (int frame = 0; frame < 300; ++frame) {
                    world.frame(dt);
                    if (frame % 30 != 0) continue;
                    target.bind();
                    graphics.draw(world, size);
                    worst = std::max(worst, graphics.stats().drawCalls);
                }
            }
            game::clearForcedLevel();
            engine::Content::setCurrent(nullptr);
        }
    }
    std::filesystem::remove_all(dataDir);
    state.counters["max_draw_calls"] = worst;
}
BENCHMARK(BM_LevelDrawCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
