#pragma once
// Text from a TrueType font, baked on demand into one glyph atlas: each glyph at each size the
// screen asks for (rounded up to steps of about 12 %), the first time it is drawn. Glyphs are
// stored as distance fields (the distance to the outline, 0.5 on it), so they stay sharp when
// drawn a little smaller or larger and get an outline for free. Layout works in pixels of the
// requested size, y down from the top of the text block.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::gfx {

struct GlyphQuad {
    glm::vec2 p0, p1;    // pixels, y down; p0 top left
    glm::vec2 uv0, uv1;  // atlas
};

struct TextLine {
    std::size_t begin = 0, end = 0;  // quads
    float width = 0.f;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<TextLine> lines;
    float lineHeight = 0.f;
    float distanceRange = 1.f;  // baked pixels from the outline to the field's 0 or 1
    float outlineWidth = 0.f;   // baked pixels of the outline drawn around light text
    float width() const;
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
    void clear();
};

class Font {
public:
    static constexpr int kAtlasSize = 2048;
    // Bigger text scales this bake up: a distance field stays sharp, and baking large fields
    // is slow.
    static constexpr float kLargestBake = 72.f;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool load(const std::string& path);
    bool loadFromMemory(std::vector<unsigned char> ttf);
    bool loaded() const { return !ttf_.empty(); }

    // The baked size used for a requested size.
    static float bakedSize(float pixels);
    // Lays `text` (UTF-8; '\n' breaks lines) out at `pixels`, wrapping words at `maxWidth` when
    // it is positive. Glyphs missing from the atlas are baked now.
    void layout(std::string_view text, float pixels, float maxWidth, TextLayout& out);

    const std::vector<unsigned char>& atlasPixels() const { return atlas_; }
    // What the driver's copy lacks: the whole atlas (a new or restarted one), else the
    // rectangles of the glyphs baked since the last upload.
    struct AtlasRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    bool atlasChanged() const { return wholeChanged_ || !changes_.empty(); }
    bool atlasWholeChanged() const { return wholeChanged_; }
    // The rows from the top that hold glyphs; those below are empty (zero).
    int atlasRowsInUse() const { return rowsInUse_; }
    const std::vector<AtlasRect>& atlasChanges() const { return changes_; }
    void markUploaded() {
        wholeChanged_ = false;
        changes_.clear();
    }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    // Glyphs baked because text asked for them (not found in the atlas), since the font loaded.
    int bakedForText() const { return bakedForText_; }

    // The glyphs baked so far and the rows of the atlas they fill, as bytes (a glyph file made
    // when the game is built), and back: a font loaded first, the file's glyphs are taken as
    // they are, and later ones are baked below them. A file made from another font (an outline
    // or a metric of one of its characters differs) is refused with the reason, and nothing of
    // it is kept. Taken after text was drawn (the browser's file comes after its first frame),
    // it replaces the glyphs baked till then: text laid out again finds its glyphs in the file,
    // and those the file lacks are baked again below it. A layout made before points into the
    // old atlas: lay it out again before drawing it (each draw lays its text out anew).
    std::string saveBaked() const;
    bool loadBaked(std::string_view bytes, std::string& problem);
    // For the glyph file's bake: every glyph text asks for goes into `uses` (by glyph key, numbered
    // in the order text first asked for them, atlas restarts or not); a glyph is baked by key into
    // the top `rows` of a fresh atlas, false when it has no room there.
    void countUses(std::unordered_map<std::uint64_t, std::uint32_t>* uses) { uses_ = uses; }
    void limitBakeRows(int rows);
    bool addGlyph(std::uint64_t key);
    int atlasResets() const { return resets_; }

private:
    struct Glyph {
        glm::vec2 offset0, offset1;  // from the pen, baked pixels, y down
        glm::vec2 uv0, uv1;
        float advance = 0.f;
        bool valid = false;  // known (baked, or has nothing to draw)
        bool drawn = false;  // has a picture in the atlas
    };
    struct SizeMetrics {
        float ascent = 0.f, lineHeight = 0.f, scale = 0.f;
    };
    void layoutOnce(std::string_view text, float pixels, float maxWidth, TextLayout& out);
    const Glyph& glyph(int sizeStep, char32_t cp);
    Glyph bake(int sizeStep, char32_t cp);
    SizeMetrics metrics(int sizeStep);
    void resetAtlas();
    static int paddingOf(int sizeStep);

    std::vector<unsigned char> ttf_;
    struct Stb;
    std::unique_ptr<Stb> stb_;
    std::vector<unsigned char> atlas_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::uint64_t shapeHash(char32_t cp) const;
    bool wholeChanged_ = false;
    int packTop_ = 0;
    int rowsInUse_ = 0;
    std::unordered_map<std::uint64_t, std::uint32_t>* uses_ =
        nullptr;  // rows above this hold the glyph file's glyphs
    std::vector<AtlasRect> changes_;
    int resets_ = 0;
    int bakedForText_ = 0;
};

// Decodes one code point and advances `i`; bad bytes read as U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i);

}  // namespace engine::gfx
