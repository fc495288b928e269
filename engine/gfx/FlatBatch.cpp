#include "engine/gfx/FlatBatch.h"

#include <cmath>
#include <cstddef>

namespace engine::gfx {

FlatBatch::FlatBatch() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(FlatVertex));
    auto attr = [&](GLuint i, GLint n, std::size_t offset) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attr(0, 3, offsetof(FlatVertex, pos));
    attr(1, 2, offsetof(FlatVertex, uv));
    attr(2, 4, offsetof(FlatVertex, color));
    attr(3, 4, offsetof(FlatVertex, shape));
    attr(4, 4, offsetof(FlatVertex, extra));
    glBindVertexArray(0);
}

FlatBatch::~FlatBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

void FlatBatch::clear() {
    vertices_.clear();
    indices_.clear();
}

void FlatBatch::addQuad(const glm::vec3 (&corners)[4], const glm::vec2 (&uv)[4],
                        const glm::vec4& color, const glm::vec4& shape, const glm::vec4& extra) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], uv[i], color, shape, extra});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

void FlatBatch::addShape(FlatShape kind, glm::vec2 center, glm::vec2 half, float angle,
                         const glm::vec4& color, float radius) {
    // One pixel of margin keeps the smoothed edge inside the quad.
    const glm::vec2 h = half + glm::vec2(1.f);
    const float c = std::cos(angle), s = std::sin(angle);
    const glm::vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    glm::vec3 corners[4];
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p = local[i];
        corners[i] = glm::vec3(center + glm::vec2(c * p.x - s * p.y, s * p.x + c * p.y), 0.f);
    }
    addQuad(corners, local, color, glm::vec4(static_cast<float>(kind), half.x, half.y, radius),
            glm::vec4(0.f));
}

void FlatBatch::draw(int& drawCalls) {
    if (indices_.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(FlatVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    glBindVertexArray(0);
}

}  // namespace engine::gfx
