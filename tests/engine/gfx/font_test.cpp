#include "engine/gfx/Font.h"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/gfx/FontSdf.h"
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

TEST_F(GfxFont, AFullAtlasStartsAgainAndLaysOutWhatIsAsked) {
    std::string text;
    for (char c = '!'; c <= '~'; ++c) text += c;
    for (float px : {45.f, 51.f, 57.f, 64.f, 72.f}) font.layout(text, px, 0.f, layout);
    EXPECT_GE(font.atlasResets(), 1);
    font.layout(text, 90.f, 0.f, layout);
    EXPECT_EQ(layout.quads.size(), text.size());
    for (const auto& q : layout.quads) {
        EXPECT_GE(q.uv0.x, 0.f);
        EXPECT_LE(q.uv1.x, 1.f);
        EXPECT_GE(q.uv0.y, 0.f);
        EXPECT_LE(q.uv1.y, 1.f);
    }
}

// The faster bake must not move a single level of any glyph: the pictures and what players see
// stay as stb's own bake made them. Small to large sizes, straight and curved letters, with the
// paddings and field scales the font uses.
TEST(GfxFontField, EveryPixelIsStbsOwn) {
    std::ifstream in(Graphics::defaultFontPath(), std::ios::binary);
    if (!in) GTEST_SKIP() << "no DejaVu font";
    const std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    stbtt_fontinfo info{};
    ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)));
    struct Size {
        float pixels;
        int padding;
    };
    GlyphField field;
    int compared = 0;
    for (const Size size :
         {Size{6.3f, 3}, Size{14.f, 3}, Size{32.f, 4}, Size{45.3f, 5}, Size{72.f, 9}}) {
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, size.pixels);
        const float distanceScale = 127.f / static_cast<float>(size.padding);
        for (const char32_t cp :
             std::u32string_view(U"ABCDEGKMOQRSWXZ0123456789+-%$!?.,:@&gsx \u00D7\u20AC")) {
            const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* stb = stbtt_GetGlyphSDF(&info, scale, glyph, size.padding, 128,
                                                   distanceScale, &w, &h, &xoff, &yoff);
            const bool drawn =
                glyphDistanceField(info, scale, glyph, size.padding, 128, distanceScale, field);
            ASSERT_EQ(drawn, stb != nullptr) << "U+" << std::hex << static_cast<unsigned>(cp);
            if (!stb) continue;
            EXPECT_EQ(field.width, w);
            EXPECT_EQ(field.height, h);
            EXPECT_EQ(field.xoff, xoff);
            EXPECT_EQ(field.yoff, yoff);
            ASSERT_EQ(field.pixels.size(), static_cast<std::size_t>(w * h));
            int differ = 0;
            for (int i = 0; i < w * h; ++i)
                differ += field.pixels[static_cast<std::size_t>(i)] != stb[i];
            EXPECT_EQ(differ, 0) << "U+" << std::hex << static_cast<unsigned>(cp) << " at "
                                 << size.pixels << " px";
            stbtt_FreeSDF(stb, nullptr);
            ++compared;
        }
    }
    EXPECT_GT(compared, 150);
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
