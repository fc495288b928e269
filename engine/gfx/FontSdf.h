#pragma once
// A glyph's distance field, byte for byte the one stb_truetype's own SDF bake makes, in a fraction
// of its time: its bake measures every pixel against every curve of the outline, also where the
// pixel is so far from the outline that its value is 0 or 255 whatever the exact distance. Here a
// pixel looks only at the curves near enough to change its value.
#include <vector>

struct stbtt_fontinfo;

namespace engine::gfx {

struct GlyphField {
    int width = 0, height = 0;
    int xoff = 0, yoff = 0;  // from the pen to the top left, pixels, y down
    std::vector<unsigned char> pixels;
};

// The arguments mean what they mean to stbtt_GetGlyphSDF. False (and an empty field) for a glyph
// with nothing to draw.
bool glyphDistanceField(const stbtt_fontinfo& info, float scale, int glyph, int padding,
                        unsigned char onEdgeValue, float pixelDistanceScale, GlyphField& out);

}  // namespace engine::gfx
