// stackrun_glyphs: bakes the glyphs the game shows into the content's glyph file, so neither a
// start nor the browser bakes them. On the phone shapes the game is framed for it shows the
// start page untouched for a while (its text grows in and pulses), then plays the demo headless
// (every main level, its screens and finishes), laying out every frame's text as a draw would,
// and bakes the glyphs it asked for, in the order they were first asked for (the start page's
// first, on any shape), into the atlas's top rows; the rest of it is room for glyphs baked during
// play. With --check it says whether the file in the content is the one it would write
// (exit 1 when not).
//
//   stackrun_glyphs [--content DIR] [--check]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Headless.h"
#include "game/flow/GameSetup.h"

namespace {

// Tall and taller phones: the two frames the screens are laid out for, and a phone's browser
// (390 x 844 CSS pixels at the page's cap of two pixels each), whose text is a smaller size.
constexpr int kScreens[][2] = {{1080, 1920}, {1080, 2520}, {780, 1688}};
constexpr int kFrameLimit = 90 * 60 * 60;  // far past the demo's end
constexpr int kStartFrames = 10 * 60;      // the start page's text grown in and pulsed
// The file holds half a megatexel of glyphs, the first asked for (about 180 KB brotli for the
// browser to fetch); the rest of the atlas is room for glyphs baked during play.
constexpr int kBakedRows = (1 << 19) / engine::gfx::Font::kAtlasSize;
using Uses = std::unordered_map<std::uint64_t, std::uint32_t>;

bool playScreen(const std::string& content, int width, int height, bool demo,
                engine::gfx::Graphics*& gfx, std::unique_ptr<engine::gfx::Graphics>& keep,
                Uses& uses) {
    engine::RunOptions o;
    o.headless = true;
    o.demo = demo;
    o.contentDir = content;
    o.screenWidth = width;
    o.screenHeight = height;
    o.dataDir = (std::filesystem::temp_directory_path() / "stackrun-glyph-bake").string();
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
    engine::Runner runner(o, game::runHooks());
    engine::Log::setEcho(false);
    if (!runner.start()) {
        std::fprintf(stderr, "stackrun_glyphs: the demo does not start\n");
        return false;
    }
    if (!gfx) {
        // Made once the content is open, so the font starts from nothing baked.
        keep = std::make_unique<engine::gfx::Graphics>(false);
        gfx = keep.get();
        if (!gfx->font().load(engine::gfx::Graphics::defaultFontPath())) {
            std::fprintf(stderr, "stackrun_glyphs: cannot read the font %s\n",
                         engine::gfx::Graphics::defaultFontPath().c_str());
            return false;
        }
    }
    gfx->font().countUses(&uses);
    const glm::ivec2 size(width, height);
    const int frames = demo ? kFrameLimit : kStartFrames;
    while (!engine::stopRequested() && static_cast<int>(runner.framesRun()) < frames) {
        runner.frame();
        gfx->buildDrawLists(*runner.world(), size);
    }
    runner.finish();
    engine::Log::setEcho(true);
    std::filesystem::remove_all(o.dataDir, ec);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = STACKRUN_CONTENT_DIR;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") {
            check = true;
        } else if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else {
            std::fprintf(stderr, "usage: stackrun_glyphs [--content DIR] [--check]\n");
            return 2;
        }
    }
    engine::gfx::HeadlessContext context;
    std::string error;
    if (!context.create(error)) {
        std::fprintf(stderr, "stackrun_glyphs: no headless OpenGL ES: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<engine::gfx::Graphics> keep;
    engine::gfx::Graphics* gfx = nullptr;
    // A glyph's place in the order of first use, the earliest of the shapes: the start pages'
    // glyphs before the demo's.
    Uses first;
    std::uint32_t offset = 0;
    for (const bool demo : {false, true}) {
        std::uint32_t most = 0;
        for (const auto& s : kScreens) {
            Uses uses;
            if (!playScreen(content, s[0], s[1], demo, gfx, keep, uses)) return 1;
            for (const auto& [key, at] : uses) {
                most = std::max(most, at + 1);
                if (auto [it, added] = first.try_emplace(key, offset + at); !added)
                    it->second = std::min(it->second, offset + at);
            }
        }
        offset += most;
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(first.begin(), first.end());
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    engine::gfx::Font font;
    if (!font.load(engine::gfx::Graphics::defaultFontPath())) return 1;
    font.limitBakeRows(kBakedRows);
    std::size_t baked = 0, left = 0;
    for (const auto& [key, n] : order) (font.addGlyph(key) ? baked : left)++;
    std::printf("stackrun_glyphs: %zu glyphs laid out, %zu baked, %zu left to bake in play\n",
                order.size(), baked, left);
    const std::string bytes = font.saveBaked();
    const std::string file = content + "/" + engine::gfx::Graphics::kGlyphFile;
    if (check) {
        std::string now;
        if (engine::readWholeFile(file, now) && now == bytes) {
            std::printf("stackrun_glyphs: %s is current (%d glyphs)\n", file.c_str(),
                        font.glyphCount());
            return 0;
        }
        std::fprintf(stderr,
                     "stackrun_glyphs: %s is not what the content shows now: run "
                     "tools/bake-glyphs.sh\n",
                     file.c_str());
        return 1;
    }
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
        std::fprintf(stderr, "stackrun_glyphs: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("stackrun_glyphs: %s: %d glyphs, %zu bytes\n", file.c_str(), font.glyphCount(),
                bytes.size());
    return 0;
}
