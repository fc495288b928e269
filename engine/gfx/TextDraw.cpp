#include "engine/gfx/TextDraw.h"

#include <algorithm>

namespace engine::gfx {

void emitText(FlatBatch& out, const TextLayout& layout, float hAlign, const glm::mat4& toSpace,
              glm::vec2 origin, const glm::vec4& color) {
    if (layout.quads.empty() || color.a <= 0.f) return;
    // Dark text needs no darker edge; everything brighter gets one in a deep shade of its colour.
    const float brightest = std::max(color.r, std::max(color.g, color.b));
    const glm::vec4 extra(layout.distanceRange, brightest > 0.45f ? 1.f : 0.f, layout.outlineWidth,
                          0.f);
    const glm::vec4 shape(static_cast<float>(FlatShape::Text), 0.f, 0.f, 0.f);
    const float blockWidth = layout.width();
    for (const TextLine& line : layout.lines) {
        const float shift = (blockWidth - line.width) * hAlign;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const GlyphQuad& q = layout.quads[i];
            auto at = [&](float x, float y) {
                return glm::vec3(toSpace * glm::vec4(origin.x + x + shift, origin.y - y, 0.f, 1.f));
            };
            const glm::vec3 corners[4] = {at(q.p0.x, q.p1.y), at(q.p1.x, q.p1.y),
                                          at(q.p1.x, q.p0.y), at(q.p0.x, q.p0.y)};
            const glm::vec2 uv[4] = {
                {q.uv0.x, q.uv1.y}, {q.uv1.x, q.uv1.y}, {q.uv1.x, q.uv0.y}, {q.uv0.x, q.uv0.y}};
            out.addQuad(corners, uv, color, shape, extra);
        }
    }
}

}  // namespace engine::gfx
