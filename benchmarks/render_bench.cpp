// Drawing a frame with a thousand banknotes on screen: the stack is instanced, so the draw calls
// stay a handful whatever the count. Renders headless (Mesa's software renderer), so the time
// is the CPU's; the figure checked is the draw calls.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app/World.h"
#include "engine/data/Material.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Headless.h"
#include "engine/look/Camera.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"
#include "engine/scene/Object.h"

using namespace engine;

namespace {

MaterialRef cash(Color c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->texture = "note";
    return m;
}

// Four stacks of 250 notes in three currencies, as a hero with full storage carries them.
void buildStacks(World& w) {
    Object& cam = w.scene.create("camera");
    cam.node().setLocalPosition({0.f, 14.f, -16.f});
    cam.node().setLocalEuler({32.f, 0.f, 0.f});
    cam.add<Camera>();
    const MaterialRef currencies[] = {cash({0.45f, 0.8f, 0.45f}), cash({0.4f, 0.6f, 1.f}),
                                      cash({0.9f, 0.55f, 0.3f})};
    for (int s = 0; s < 4; ++s) {
        Object& stack = w.scene.create("stack");
        stack.node().setLocalPosition({-3.f + 2.f * static_cast<float>(s), 0.f, 0.f});
        for (int i = 0; i < 250; ++i) {
            Object& note = w.scene.create("banknote", &stack.node());
            note.node().setLocalPosition({0.f, 0.05f * static_cast<float>(i), 0.f});
            Object& model = w.scene.create("model", &note.node());
            model.node().setLocalScale({1.f, 0.1f, 0.5f});
            model.add<Renderer>().material = currencies[(s + i / 100) % 3];
        }
        Object& label = w.scene.create("count", &stack.node());
        label.node().setLocalPosition({0.f, 13.f, 0.f});
        auto& t = label.add<WorldText>();
        t.text = "250";
    }
}

// The thousand-note scene in a fresh GL context; none (and the benchmark skipped) without GL.
std::unique_ptr<World> stackWorld(gfx::HeadlessContext& context, glm::ivec2 size,
                                  benchmark::State& state) {
    std::string error;
    if (!context.create(error)) {
        state.SkipWithError(("no headless OpenGL ES: " + error).c_str());
        return nullptr;
    }
    auto world = std::make_unique<World>();
    world->input.setScreenSize(glm::vec2(size));
    buildStacks(*world);
    return world;
}

void BM_Render1000Banknotes(benchmark::State& state) {
    gfx::HeadlessContext context;
    const glm::ivec2 size(540, 960);
    auto world = stackWorld(context, size, state);
    if (!world) return;
    {
        gfx::Graphics graphics;
        graphics.loadFont(gfx::Graphics::defaultFontPath());
        gfx::RenderTarget target;
        target.create(size, 1);
        for (auto _ : state) {
            graphics.draw(*world, size);
            glFinish();
        }
        state.counters["draw_calls"] = graphics.stats().drawCalls;
        state.counters["instances"] = graphics.stats().instances;
    }
    world.reset();
}
BENCHMARK(BM_Render1000Banknotes)->Unit(benchmark::kMillisecond);

// The CPU side alone: walking the scene and filling the draw lists of the same thousand notes.
void BM_DrawList1000Banknotes(benchmark::State& state) {
    gfx::HeadlessContext context;
    const glm::ivec2 size(540, 960);
    auto world = stackWorld(context, size, state);
    if (!world) return;
    {
        gfx::Graphics graphics;
        graphics.loadFont(gfx::Graphics::defaultFontPath());
        graphics.buildDrawLists(*world, size);  // textures and glyphs are made on first use
        for (auto _ : state) {
            graphics.buildDrawLists(*world, size);
            benchmark::DoNotOptimize(graphics.drawables().data());
        }
        state.counters["us_per_build"] = benchmark::Counter(
            1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    world.reset();
}
BENCHMARK(BM_DrawList1000Banknotes)->Unit(benchmark::kMicrosecond);

}  // namespace
