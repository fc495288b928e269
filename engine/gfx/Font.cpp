#include "engine/gfx/Font.h"

#include <fmt/format.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/Files.h"

namespace engine::gfx {
namespace {

constexpr float kStepsPerOctave = 6.f;

int sizeStepFor(float pixels) {
    const float p = std::clamp(pixels, 6.f, Font::kLargestBake);
    return static_cast<int>(std::ceil(std::log2(p) * kStepsPerOctave - 1e-4f));
}

float pixelsOfStep(int step) {
    return std::exp2(static_cast<float>(step) / kStepsPerOctave);
}

std::uint64_t glyphKey(int step, char32_t cp) {
    return (static_cast<std::uint64_t>(step) << 32) | static_cast<std::uint64_t>(cp);
}

}  // namespace

struct Font::Stb {
    stbtt_fontinfo info{};
    stbrp_context pack{};
    std::vector<stbrp_node> nodes;
};

float TextLayout::width() const {
    float w = 0.f;
    for (const auto& l : lines) w = std::max(w, l.width);
    return w;
}

void TextLayout::clear() {
    quads.clear();
    lines.clear();
    lineHeight = 0.f;
    distanceRange = 1.f;
    outlineWidth = 0.f;
}

Font::Font() : stb_(std::make_unique<Stb>()) {}

Font::~Font() = default;

bool Font::load(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) return false;
    return loadFromMemory(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

bool Font::loadFromMemory(std::vector<unsigned char> ttf) {
    if (ttf.empty()) return false;
    ttf_ = std::move(ttf);
    if (!stbtt_InitFont(&stb_->info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0))) {
        ttf_.clear();
        return false;
    }
    resetAtlas();
    resets_ = 0;
    bakedForText_ = 0;
    return true;
}

float Font::bakedSize(float pixels) {
    return pixelsOfStep(sizeStepFor(pixels));
}

void Font::resetAtlas() {
    atlas_.assign(static_cast<std::size_t>(kAtlasSize * kAtlasSize), 0);
    stb_->nodes.resize(kAtlasSize);
    stbrp_init_target(&stb_->pack, kAtlasSize, kAtlasSize, stb_->nodes.data(), kAtlasSize);
    packTop_ = 0;
    rowsInUse_ = 0;
    glyphs_.clear();
    wholeChanged_ = true;
    changes_.clear();
    ++resets_;
}

int Font::paddingOf(int step) {
    return std::clamp(static_cast<int>(std::lround(pixelsOfStep(step) * 0.12f)), 3, 12);
}

Font::SizeMetrics Font::metrics(int step) {
    SizeMetrics m;
    m.scale = stbtt_ScaleForMappingEmToPixels(&stb_->info, pixelsOfStep(step));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&stb_->info, &ascent, &descent, &gap);
    m.ascent = static_cast<float>(ascent) * m.scale;
    m.lineHeight = static_cast<float>(ascent - descent) * m.scale * 1.02f;
    return m;
}

Font::Glyph Font::bake(int step, char32_t cp) {
    Glyph g;
    const float scale = stbtt_ScaleForMappingEmToPixels(&stb_->info, pixelsOfStep(step));
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&stb_->info, static_cast<int>(cp), &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    const int pad = paddingOf(step);
    const int glyph = stbtt_FindGlyphIndex(&stb_->info, static_cast<int>(cp));
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* field = stbtt_GetGlyphSDF(&stb_->info, scale, glyph, pad, 128,
                                             127.f / static_cast<float>(pad), &w, &h, &xoff, &yoff);
    if (!field) {
        g.valid = true;  // nothing to draw (a space): only the advance
        return g;
    }
    stbrp_rect r{};
    r.w = w + 1;  // a free texel between glyphs keeps filtering from bleeding across
    r.h = h + 1;
    stbrp_pack_rects(&stb_->pack, &r, 1);
    if (!r.was_packed) {
        stbtt_FreeSDF(field, nullptr);
        return g;
    }
    r.y += packTop_;
    for (int y = 0; y < h; ++y)
        std::copy_n(field + static_cast<std::ptrdiff_t>(y * w), w,
                    atlas_.begin() + static_cast<std::ptrdiff_t>((r.y + y) * kAtlasSize + r.x));
    stbtt_FreeSDF(field, nullptr);
    rowsInUse_ = std::max(rowsInUse_, r.y + h);
    // Only this glyph's rectangle goes to the driver (unless the whole atlas is on its way).
    if (!wholeChanged_) changes_.push_back({r.x, r.y, w, h});
    const float inv = 1.f / static_cast<float>(kAtlasSize);
    g.offset0 = {static_cast<float>(xoff), static_cast<float>(yoff)};
    g.offset1 = g.offset0 + glm::vec2(static_cast<float>(w), static_cast<float>(h));
    g.uv0 = glm::vec2(static_cast<float>(r.x), static_cast<float>(r.y)) * inv;
    g.uv1 = g.uv0 + glm::vec2(static_cast<float>(w), static_cast<float>(h)) * inv;
    g.valid = true;
    g.drawn = true;
    return g;
}

const Font::Glyph& Font::glyph(int step, char32_t cp) {
    const auto key = glyphKey(step, cp);
    if (uses_) uses_->try_emplace(key, static_cast<std::uint32_t>(uses_->size()));
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    ++bakedForText_;
    Glyph g = bake(step, cp);
    if (!g.valid) {
        // The atlas is full: start it again with what is drawn from now on.
        resetAtlas();
        g = bake(step, cp);
    }
    return glyphs_.emplace(key, g).first->second;
}

void Font::layout(std::string_view text, float pixels, float maxWidth, TextLayout& out) {
    const int resets = resets_;
    layoutOnce(text, pixels, maxWidth, out);
    // A full atlas started again halfway: the first glyphs point at the old atlas.
    if (resets_ != resets) layoutOnce(text, pixels, maxWidth, out);
}

void Font::layoutOnce(std::string_view text, float pixels, float maxWidth, TextLayout& out) {
    out.clear();
    if (!loaded() || pixels <= 0.f) return;
    const int step = sizeStepFor(pixels);
    const SizeMetrics m = metrics(step);
    const float k = pixels / pixelsOfStep(step);  // baked pixels to requested pixels
    out.lineHeight = m.lineHeight * k;
    out.distanceRange = static_cast<float>(paddingOf(step));
    out.outlineWidth = std::min(pixelsOfStep(step) * 0.09f, out.distanceRange - 1.f);

    TextLine line;
    float pen = 0.f;
    std::size_t wordStart = 0;  // first quad of the current word
    float wordPen = 0.f;        // pen where the current word started
    float inkBeforeWord = 0.f;  // the line's width without the current word and its space
    auto baseline = [&] {
        return m.ascent * k + out.lineHeight * static_cast<float>(out.lines.size());
    };
    auto newLine = [&] {
        line.end = out.quads.size();
        out.lines.push_back(line);
        line = {};
        line.begin = out.quads.size();
        pen = 0.f;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = nextCodePoint(text, i);
        if (cp == U'\n') {
            newLine();
            wordStart = out.quads.size();
            wordPen = 0.f;
            inkBeforeWord = 0.f;
            continue;
        }
        const Glyph& g = glyph(step, cp == U'\t' ? U' ' : cp);
        if (!g.valid) continue;
        if (cp == U' ' || cp == U'\t') {
            pen += g.advance * k;
            wordStart = out.quads.size();
            wordPen = pen;
            inkBeforeWord = line.width;
            continue;
        }
        const float advance = g.advance * k;
        if (maxWidth > 0.f && pen + advance > maxWidth && wordPen > 0.f) {
            // The current word moves down to a new line; its quads stay where they are in the list.
            line.end = wordStart;
            line.width = inkBeforeWord;
            out.lines.push_back(line);
            line = {};
            line.begin = wordStart;
            for (std::size_t n = wordStart; n < out.quads.size(); ++n) {
                out.quads[n].p0 += glm::vec2(-wordPen, out.lineHeight);
                out.quads[n].p1 += glm::vec2(-wordPen, out.lineHeight);
            }
            pen -= wordPen;
            line.width = pen;
            wordPen = 0.f;
        }
        if (g.drawn) {
            GlyphQuad q;
            q.p0 = glm::vec2(pen, baseline()) + g.offset0 * k;
            q.p1 = glm::vec2(pen, baseline()) + g.offset1 * k;
            q.uv0 = g.uv0;
            q.uv1 = g.uv1;
            out.quads.push_back(q);
        }
        pen += advance;
        line.width = std::max(line.width, pen);
    }
    newLine();
}

void Font::limitBakeRows(int rows) {
    resetAtlas();
    stbrp_init_target(&stb_->pack, kAtlasSize, std::clamp(rows, 1, kAtlasSize), stb_->nodes.data(),
                      kAtlasSize);
}

bool Font::addGlyph(std::uint64_t key) {
    if (glyphs_.count(key)) return true;
    const Glyph g = bake(static_cast<int>(key >> 32), static_cast<char32_t>(key & 0xffffffffu));
    if (!g.valid) return false;
    glyphs_.emplace(key, g);
    return true;
}

// ---- The glyph file -----------------------------------------------------------------------
// "SRGL", version, atlas size, rows used, glyph count, character count; per glyph its key and
// placement; per character the hash of its outline and metrics; then the rows those glyphs fill
// (the browser's download compresses them).

namespace {

constexpr std::uint32_t kGlyphFileVersion = 1;

struct Writer {
    std::string out;
    template <class T>
    void put(T v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
};

struct Reader {
    std::string_view in;
    std::size_t at = 0;
    bool ok = true;
    template <class T>
    T get() {
        T v{};
        if (in.size() - at < sizeof v) {
            ok = false;
            return v;
        }
        std::memcpy(&v, in.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace

std::uint64_t Font::shapeHash(char32_t cp) const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const int glyph = stbtt_FindGlyphIndex(&stb_->info, static_cast<int>(cp));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&stb_->info, glyph, &advance, &bearing);
    const float em = stbtt_ScaleForMappingEmToPixels(&stb_->info, 1.f);
    h = fnv(h, &advance, sizeof advance);
    h = fnv(h, &bearing, sizeof bearing);
    h = fnv(h, &em, sizeof em);
    stbtt_vertex* verts = nullptr;
    const int n = stbtt_GetGlyphShape(&stb_->info, glyph, &verts);
    for (int i = 0; i < n; ++i) {
        const stbtt_vertex& v = verts[i];
        const int fields[5] = {v.type, v.x, v.y, v.cx, v.cy};
        h = fnv(h, fields, sizeof fields);
    }
    stbtt_FreeShape(&stb_->info, verts);
    return h;
}

std::string Font::saveBaked() const {
    Writer w;
    int top = 0;
    std::vector<char32_t> chars;
    for (const auto& [key, g] : glyphs_) {
        if (g.drawn) top = std::max(top, static_cast<int>(std::ceil(g.uv1.y * kAtlasSize)) + 1);
        chars.push_back(static_cast<char32_t>(key & 0xffffffffu));
    }
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    top = std::min(top, kAtlasSize);
    for (const char c : {'S', 'R', 'G', 'L'}) w.put(c);
    w.put(kGlyphFileVersion);
    w.put(static_cast<std::uint32_t>(kAtlasSize));
    w.put(static_cast<std::uint32_t>(top));
    w.put(static_cast<std::uint32_t>(glyphs_.size()));
    w.put(static_cast<std::uint32_t>(chars.size()));
    // In key order, so the same glyphs give the same file.
    std::vector<std::uint64_t> keys;
    for (const auto& kv : glyphs_) keys.push_back(kv.first);
    std::sort(keys.begin(), keys.end());
    for (const std::uint64_t key : keys) {
        const Glyph& g = glyphs_.at(key);
        w.put(key);
        for (const float f : {g.offset0.x, g.offset0.y, g.offset1.x, g.offset1.y, g.uv0.x, g.uv0.y,
                              g.uv1.x, g.uv1.y, g.advance})
            w.put(f);
        w.put(static_cast<std::uint8_t>(g.valid));
        w.put(static_cast<std::uint8_t>(g.drawn));
    }
    for (const char32_t cp : chars) {
        w.put(static_cast<std::uint32_t>(cp));
        w.put(shapeHash(cp));
    }
    w.out.append(reinterpret_cast<const char*>(atlas_.data()),
                 static_cast<std::size_t>(top) * kAtlasSize);
    return w.out;
}

bool Font::loadBaked(std::string_view bytes, std::string& problem) {
    if (!loaded()) {
        problem = "no font is loaded";
        return false;
    }
    Reader r{bytes};
    const auto magic = r.get<std::array<char, 4>>();
    const auto version = r.get<std::uint32_t>();
    const auto size = r.get<std::uint32_t>();
    const auto top = r.get<std::uint32_t>();
    const auto count = r.get<std::uint32_t>();
    const auto chars = r.get<std::uint32_t>();
    if (!r.ok || std::memcmp(magic.data(), "SRGL", 4) != 0 || version != kGlyphFileVersion) {
        problem = "not a glyph file of this version";
        return false;
    }
    if (size != static_cast<std::uint32_t>(kAtlasSize) || top > size) {
        problem = "made for another atlas size";
        return false;
    }
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        const auto key = r.get<std::uint64_t>();
        Glyph g;
        float f[9];
        for (float& x : f) x = r.get<float>();
        g.offset0 = {f[0], f[1]};
        g.offset1 = {f[2], f[3]};
        g.uv0 = {f[4], f[5]};
        g.uv1 = {f[6], f[7]};
        g.advance = f[8];
        g.valid = r.get<std::uint8_t>() != 0;
        g.drawn = r.get<std::uint8_t>() != 0;
        glyphs.emplace(key, g);
    }
    for (std::uint32_t i = 0; i < chars && r.ok; ++i) {
        const auto cp = r.get<std::uint32_t>();
        const auto hash = r.get<std::uint64_t>();
        if (r.ok && hash != shapeHash(cp)) {
            problem = fmt::format("made from another font (U+{:04X} differs)", cp);
            return false;
        }
    }
    std::vector<unsigned char> atlas(static_cast<std::size_t>(kAtlasSize * kAtlasSize), 0);
    const std::size_t rows = static_cast<std::size_t>(top) * kAtlasSize;
    if (r.ok && bytes.size() - r.at == rows) {
        std::memcpy(atlas.data(), bytes.data() + r.at, rows);
        r.at += rows;
    }
    if (!r.ok || r.at != bytes.size()) {
        problem = "cut short or damaged";
        return false;
    }
    const int resets = resets_;
    resetAtlas();
    resets_ = resets;
    atlas_ = std::move(atlas);
    glyphs_ = std::move(glyphs);
    packTop_ = static_cast<int>(top);
    rowsInUse_ = packTop_;
    stbrp_init_target(&stb_->pack, kAtlasSize, kAtlasSize - packTop_, stb_->nodes.data(),
                      kAtlasSize);
    return true;
}

char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else
        return 0xFFFD;
    for (int n = 0; n < extra; ++n) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace engine::gfx
