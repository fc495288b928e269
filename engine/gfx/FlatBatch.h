#pragma once
// Flat quads for text and screen shapes, streamed each frame and drawn by the flat program.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/gfx/Gl.h"

namespace engine::gfx {

// What the flat program draws in a quad.
enum class FlatShape {
    Text = 0,
    Rect = 1,
    Rounded = 2,
    Ellipse = 3,
    Ring = 4,
    Crosshair = 5,
    Arrow = 6,
    Glow = 7
};

struct FlatVertex {
    glm::vec3 pos;
    glm::vec2 uv;  // text: atlas; shapes: pixels from the quad centre
    glm::vec4 color;
    glm::vec4 shape;  // kind, half width, half height, corner radius (pixels)
    glm::vec4 extra;  // text: distance range, outline strength, outline width (baked pixels)
};

class FlatBatch {
public:
    FlatBatch();
    ~FlatBatch();
    FlatBatch(const FlatBatch&) = delete;
    FlatBatch& operator=(const FlatBatch&) = delete;

    void clear();
    bool empty() const { return indices_.empty(); }
    // Corners in order bottom-left, bottom-right, top-right, top-left (any plane).
    void addQuad(const glm::vec3 (&corners)[4], const glm::vec2 (&uv)[4], const glm::vec4& color,
                 const glm::vec4& shape, const glm::vec4& extra);
    // A shape in a rectangle of `half` pixels around `center`, turned by `angle` radians.
    void addShape(FlatShape kind, glm::vec2 center, glm::vec2 half, float angle,
                  const glm::vec4& color, float radius);
    void draw(int& drawCalls);

private:
    std::vector<FlatVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace engine::gfx
