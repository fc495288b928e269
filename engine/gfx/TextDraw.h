#pragma once
// Laid-out text into flat quads, on screen or in the world.
#include <glm/glm.hpp>

#include "engine/gfx/FlatBatch.h"
#include "engine/gfx/Font.h"

namespace engine::gfx {

// Emits `layout`'s glyphs. A glyph at layout pixel (x, y down) lands at
// `toSpace` * (origin.x + x + shift, origin.y - y, 0), where each line is shifted by
// (block width - line width) * hAlign (0 left, 0.5 centred, 1 right). Bright text gets an
// outline in a deep shade of its own colour; dark text none.
void emitText(FlatBatch& out, const TextLayout& layout, float hAlign, const glm::mat4& toSpace,
              glm::vec2 origin, const glm::vec4& color);

}  // namespace engine::gfx
