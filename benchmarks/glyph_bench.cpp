// A glyph that text asks for at run time, in an atlas the driver already has: what goes to the
// driver is its rectangle alone (texels of one upload), and how long its bake takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/gfx/Font.h"
#include "engine/gfx/Graphics.h"

namespace {

void BM_RunTimeGlyph(benchmark::State& state) {
    engine::gfx::Font font;
    if (!font.load(engine::gfx::Graphics::defaultFontPath())) {
        state.SkipWithError("no font");
        return;
    }
    engine::gfx::TextLayout layout;
    int texels = 0, glyphs = 0;
    float px = 24.f;
    for (auto _ : state) {
        // A new size each time, so each layout bakes the number's glyphs anew.
        state.PauseTiming();
        font.layout("TAP TO PLAY", px, 0.f, layout);
        font.markUploaded();
        state.ResumeTiming();
        font.layout("+25", px, 0.f, layout);
        state.PauseTiming();
        if (!font.atlasWholeChanged())
            for (const auto& r : font.atlasChanges()) {
                texels = std::max(texels, r.width * r.height);
                ++glyphs;
            }
        px = px >= 48.f ? 24.f : px * 1.13f;
        state.ResumeTiming();
    }
    state.counters["glyph_upload_texels"] = texels;
    state.counters["glyphs_sent"] = glyphs;
}
BENCHMARK(BM_RunTimeGlyph)->Iterations(6)->Unit(benchmark::kMicrosecond);

}  // namespace
