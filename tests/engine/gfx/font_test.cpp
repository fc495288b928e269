#include "engine/gfx/Font.h"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/gfx/Graphics.h"

using namespace engine::gfx;

namespace {

struct GfxFont : ::testing::Test {
    Font font;
    TextLayout layout;
    void SetUp() override {
        if (!font.load(Graphics::defaultFontPath())) GTEST_SKIP() << "no DejaVu font";
    }
};

// ASCII, Latin-1, Greek and Cyrillic: more at the large sizes than one atlas holds.
std::string manyCharacters() {
    std::string text;
    auto add = [&text](char32_t cp) {
        if (cp < 0x80) {
            text += static_cast<char>(cp);
        } else {
            text += static_cast<char>(0xC0 | (cp >> 6));
            text += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (char32_t c = '!'; c <= '~'; ++c) add(c);
    for (char32_t c = 0xA1; c <= 0xFF; ++c) add(c);
    for (char32_t c = 0x391; c <= 0x3A1; ++c) add(c);
    for (char32_t c = 0x3A3; c <= 0x3C9; ++c) add(c);
    for (char32_t c = 0x410; c <= 0x44F; ++c) add(c);
    return text;
}

// Lays those out at sizes that fill the atlas past its end; the characters laid out each time.
std::size_t fillAtlas(Font& font, TextLayout& layout) {
    const std::string text = manyCharacters();
    for (float px : {40.f, 45.f, 51.f, 57.f, 64.f, 72.f}) font.layout(text, px, 0.f, layout);
    return layout.quads.size();
}

}  // namespace

TEST_F(GfxFont, LinesBreakAtNewlinesAndWrapAtTheWidth) {
    font.layout("AB\nC", 40.f, 0.f, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].end - layout.lines[0].begin, 2u);
    EXPECT_EQ(layout.lines[1].end - layout.lines[1].begin, 1u);
    EXPECT_GT(layout.lines[0].width, layout.lines[1].width);
    EXPECT_NEAR(layout.height(), 2.f * layout.lineHeight, 1e-3f);

    font.layout("TAP TO PLAY", 40.f, 0.f, layout);
    const float oneLine = layout.width();
    ASSERT_EQ(layout.lines.size(), 1u);
    font.layout("TAP TO PLAY", 40.f, oneLine * 0.6f, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    for (const auto& l : layout.lines) EXPECT_LE(l.width, oneLine * 0.6f + 0.5f);
    // Every glyph's quad lies on its own line.
    for (std::size_t n = 0; n < layout.lines.size(); ++n)
        for (std::size_t i = layout.lines[n].begin; i < layout.lines[n].end; ++i)
            EXPECT_LT(layout.quads[i].p1.y, layout.lineHeight * static_cast<float>(n + 1) + 1.f);
}

TEST_F(GfxFont, SizesScaleTheLayoutAndBakeOnce) {
    font.layout("+25", 30.f, 0.f, layout);
    const float small = layout.width();
    font.layout("+25", 60.f, 0.f, layout);
    EXPECT_NEAR(layout.width() / small, 2.f, 0.05f);
    const int glyphs = font.glyphCount();
    font.layout("+25", 60.f, 0.f, layout);
    EXPECT_EQ(font.glyphCount(), glyphs) << "a glyph is baked once per size";
    // Within about an eighth of a size the same bake serves; big text scales the largest bake.
    EXPECT_EQ(Font::bakedSize(58.f), Font::bakedSize(60.f));
    EXPECT_GE(Font::bakedSize(60.f), 60.f);
    EXPECT_LT(Font::bakedSize(60.f), 60.f * 1.13f);
    EXPECT_EQ(Font::bakedSize(300.f), Font::bakedSize(Font::kLargestBake));
    font.layout("+25", 300.f, 0.f, layout);
    EXPECT_NEAR(layout.width() / small, 10.f, 0.3f);
}

// Every printable ASCII character at every size step the screen can ask for fits one atlas: a
// game's text, numbers growing in through their sizes included, never has it start again (which
// bakes everything on screen anew in one frame).
TEST_F(GfxFont, TheAtlasHoldsEveryPrintableCharacterAtEverySize) {
    std::string text;
    for (char c = '!'; c <= '~'; ++c) text += c;
    for (float px = 8.f; px <= Font::kLargestBake; px *= 1.05f) font.layout(text, px, 0.f, layout);
    font.layout(text, Font::kLargestBake, 0.f, layout);
    EXPECT_EQ(font.atlasResets(), 0);
    EXPECT_LT(font.atlasRowsInUse(), Font::kAtlasSize);
}

TEST_F(GfxFont, AFullAtlasStartsAgainAndLaysOutWhatIsAsked) {
    const std::size_t chars = fillAtlas(font, layout);
    EXPECT_GE(font.atlasResets(), 1);
    const std::string text = manyCharacters();
    font.layout(text, 90.f, 0.f, layout);
    EXPECT_EQ(layout.quads.size(), chars);
    for (const auto& q : layout.quads) {
        EXPECT_GE(q.uv0.x, 0.f);
        EXPECT_LE(q.uv1.x, 1.f);
        EXPECT_GE(q.uv0.y, 0.f);
        EXPECT_LE(q.uv1.y, 1.f);
    }
}

// A glyph baked into an atlas the driver already has is sent as its own rectangle, which holds
// exactly stb's distance field of it; a new or restarted atlas goes whole.
TEST_F(GfxFont, AnAddedGlyphChangesOnlyItsRectangle) {
    EXPECT_TRUE(font.atlasWholeChanged()) << "a new atlas is sent whole";
    font.layout("AB", 40.f, 0.f, layout);
    font.markUploaded();
    EXPECT_FALSE(font.atlasChanged());
    font.layout("AB", 40.f, 0.f, layout);
    EXPECT_FALSE(font.atlasChanged()) << "glyphs baked already change nothing";

    font.layout("Q", 40.f, 0.f, layout);
    ASSERT_FALSE(font.atlasWholeChanged());
    ASSERT_EQ(font.atlasChanges().size(), 1u);
    const Font::AtlasRect r = font.atlasChanges()[0];
    EXPECT_LE(r.width * r.height, 64 * 64);
    ASSERT_EQ(layout.quads.size(), 1u);
    EXPECT_NEAR(layout.quads[0].uv0.x * Font::kAtlasSize, static_cast<float>(r.x), 1e-2f);
    EXPECT_NEAR(layout.quads[0].uv0.y * Font::kAtlasSize, static_cast<float>(r.y), 1e-2f);

    std::ifstream in(Graphics::defaultFontPath(), std::ios::binary);
    const std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    stbtt_fontinfo info{};
    ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)));
    const float baked = Font::bakedSize(40.f);
    const int pad = std::clamp(static_cast<int>(std::lround(baked * 0.12f)), 3, 12);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* field = stbtt_GetGlyphSDF(&info, stbtt_ScaleForMappingEmToPixels(&info, baked),
                                             stbtt_FindGlyphIndex(&info, 'Q'), pad, 128,
                                             127.f / static_cast<float>(pad), &w, &h, &xoff, &yoff);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differ += font.atlasPixels()[static_cast<std::size_t>((r.y + y) * Font::kAtlasSize +
                                                                  r.x + x)] != field[y * w + x];
    stbtt_FreeSDF(field, nullptr);
    EXPECT_EQ(differ, 0);

    font.markUploaded();
    fillAtlas(font, layout);
    EXPECT_TRUE(font.atlasWholeChanged()) << "a restarted atlas is sent whole";
    EXPECT_TRUE(font.atlasChanges().empty());
}

TEST(GfxText, Utf8DecodesAndBadBytesBecomeReplacements) {
    const std::string s =
        "x\xE2\x82\xAC\xC3\x97\xFF";  // x, euro, multiplication sign, a stray byte
    std::size_t i = 0;
    EXPECT_EQ(nextCodePoint(s, i), U'x');
    EXPECT_EQ(nextCodePoint(s, i), U'\u20AC');
    EXPECT_EQ(nextCodePoint(s, i), U'\u00D7');
    EXPECT_EQ(nextCodePoint(s, i), U'\uFFFD');
    EXPECT_EQ(i, s.size());
    const std::string cut = "\xE2\x82";
    i = 0;
    EXPECT_EQ(nextCodePoint(cut, i), U'\uFFFD');
}

// The build's glyph file: what one font baked loads into another as it was (no bake), later
// glyphs go below it, and a file from another font or a damaged one is refused whole.
TEST_F(GfxFont, BakedGlyphsLoadAsTheyWereAndOthersAreRefused) {
    font.layout("LEVEL 12", 40.f, 0.f, layout);
    const TextLayout before = layout;
    const std::string file = font.saveBaked();

    Font other;
    ASSERT_TRUE(other.load(Graphics::defaultFontPath()));
    std::string problem;
    ASSERT_TRUE(other.loadBaked(file, problem)) << problem;
    EXPECT_TRUE(other.atlasWholeChanged());
    other.markUploaded();
    const int glyphs = other.glyphCount();
    other.layout("LEVEL 12", 40.f, 0.f, layout);
    EXPECT_EQ(other.glyphCount(), glyphs) << "nothing is baked again";
    EXPECT_FALSE(other.atlasChanged());
    ASSERT_EQ(layout.quads.size(), before.quads.size());
    for (std::size_t i = 0; i < layout.quads.size(); ++i) {
        EXPECT_EQ(layout.quads[i].uv0, before.quads[i].uv0);
        EXPECT_EQ(layout.quads[i].p1, before.quads[i].p1);
    }
    EXPECT_EQ(other.atlasPixels(), font.atlasPixels());
    // A new glyph lands below the file's rows, as its own rectangle.
    float lowest = 0.f;
    for (const auto& q : before.quads) lowest = std::max(lowest, q.uv1.y);
    other.layout("Q", 40.f, 0.f, layout);
    ASSERT_EQ(other.atlasChanges().size(), 1u);
    EXPECT_GE(static_cast<float>(other.atlasChanges()[0].y), lowest * Font::kAtlasSize);

    std::string damaged = file;
    damaged.resize(damaged.size() - 7);
    EXPECT_FALSE(other.loadBaked(damaged, problem));
    EXPECT_FALSE(other.loadBaked("not a glyph file", problem));
    // One character's outline hash off, as another font's would be.
    std::string foreign = file;
    const std::size_t hashes = 24 + 46 * static_cast<std::size_t>(font.glyphCount());
    foreign[hashes + 4] = static_cast<char>(foreign[hashes + 4] ^ 0x5a);
    EXPECT_FALSE(other.loadBaked(foreign, problem));
    EXPECT_NE(problem.find("another font"), std::string::npos) << problem;
    EXPECT_EQ(other.glyphCount(), glyphs + 1) << "a refused file changes nothing";
}

// The browser's glyph file comes after text was drawn: glyphs baked till then give way to the
// file's, those the file lacks are baked again below its rows, and every glyph shows the
// picture a fresh font bakes for it.
TEST_F(GfxFont, AGlyphFileTakenMidRunReplacesTheGlyphsBakedBefore) {
    Font baker;
    ASSERT_TRUE(baker.load(Graphics::defaultFontPath()));
    baker.layout("LEVEL 12", 40.f, 0.f, layout);
    const std::string file = baker.saveBaked();
    const TextLayout fromFile = layout;

    font.layout("SKIP 12 LEVELS", 40.f, 0.f, layout);
    font.markUploaded();
    const int before = font.bakedForText();
    std::string problem;
    ASSERT_TRUE(font.loadBaked(file, problem)) << problem;
    EXPECT_TRUE(font.atlasWholeChanged()) << "the driver gets the file's atlas whole";
    font.layout("SKIP 12 LEVELS", 40.f, 0.f, layout);
    EXPECT_EQ(font.bakedForText(), before + 4) << "only S, K, I and P are baked again";
    font.layout("LEVEL 12", 40.f, 0.f, layout);
    EXPECT_EQ(font.bakedForText(), before + 4) << "the file's glyphs are not baked";
    for (std::size_t i = 0; i < layout.quads.size(); ++i)
        EXPECT_EQ(layout.quads[i].uv0, fromFile.quads[i].uv0);

    Font fresh;
    ASSERT_TRUE(fresh.load(Graphics::defaultFontPath()));
    TextLayout want;
    fresh.layout("SKIP 12 LEVELS", 40.f, 0.f, want);
    font.layout("SKIP 12 LEVELS", 40.f, 0.f, layout);
    ASSERT_EQ(layout.quads.size(), want.quads.size());
    auto picture = [](const Font& f, const GlyphQuad& q) {
        const glm::ivec2 a(glm::round(q.uv0 * float(Font::kAtlasSize)));
        const glm::ivec2 b(glm::round(q.uv1 * float(Font::kAtlasSize)));
        std::vector<unsigned char> out;
        for (int y = a.y; y < b.y; ++y)
            for (int x = a.x; x < b.x; ++x)
                out.push_back(f.atlasPixels()[static_cast<std::size_t>(y * Font::kAtlasSize + x)]);
        return out;
    };
    for (std::size_t i = 0; i < layout.quads.size(); ++i) {
        EXPECT_EQ(layout.quads[i].p0, want.quads[i].p0);
        EXPECT_EQ(picture(font, layout.quads[i]), picture(fresh, want.quads[i])) << "glyph " << i;
    }
}
