#include "engine/gfx/MeshBatcher.h"

#include <algorithm>
#include <tuple>

namespace engine::gfx {

GLenum blendFactor(std::uint8_t f) {
    switch (f) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_DST_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_COLOR;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_SRC_ALPHA_SATURATE;
        case 10:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

namespace {

constexpr int kTransparentFrom = 2500;

bool transparent(const DrawItem& d) {
    return d.queue >= kTransparentFrom;
}

auto opaqueKey(const DrawItem& d) {
    return std::make_tuple(d.queue, static_cast<int>(d.state.mesh), d.state.texture, d.state.lit,
                           d.state.blend, d.state.depthWrite, d.state.premultiply, d.state.srcBlend,
                           d.state.dstBlend);
}

}  // namespace

void applyRenderState(const RenderState& s, GLint litUniform, GLint premultiplyUniform) {
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(s.srcBlend), blendFactor(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    glUniform1i(litUniform, s.lit ? 1 : 0);
    glUniform1i(premultiplyUniform, s.premultiply ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, s.texture);
}

void applyMaterial(const Material* m, RenderState& s, int& queue) {
    if (!m) return;
    queue = m->renderQueue;
    if (m->isKeywordEnabled("_EMISSION")) s.lit = false;  // glows in its own colour
    if (queue < kTransparentFrom) return;
    s.blend = true;
    s.srcBlend = static_cast<std::uint8_t>(std::clamp(m->getInt("_SrcBlend", 5), 0, 10));
    s.dstBlend = static_cast<std::uint8_t>(std::clamp(m->getInt("_DstBlend", 10), 0, 10));
    s.depthWrite = m->getInt("_ZWrite", 0) != 0;
    s.premultiply = m->isKeywordEnabled("_ALPHAPREMULTIPLY_ON");
}

namespace {
enum : std::uint8_t { kBlend = 1, kDepthWrite = 2, kPremultiply = 4, kLit = 8 };
}

void applyMaterialCached(const Material& m, RenderState& s, int& queue) {
    Material::DrawCache& c = m.drawCache;
    if (c.revision != m.revision() || c.queue != m.renderQueue) {
        RenderState fresh;
        int q = Material::kOpaqueQueue;
        applyMaterial(&m, fresh, q);
        c.revision = m.revision();
        c.queue = q;
        c.texture = textureIndex(m.texture);
        c.flags = static_cast<std::uint8_t>(
            (fresh.blend ? kBlend : 0) | (fresh.depthWrite ? kDepthWrite : 0) |
            (fresh.premultiply ? kPremultiply : 0) | (fresh.lit ? kLit : 0));
        c.srcBlend = fresh.srcBlend;
        c.dstBlend = fresh.dstBlend;
    }
    queue = c.queue;
    s.blend = (c.flags & kBlend) != 0;
    s.depthWrite = (c.flags & kDepthWrite) != 0;
    s.premultiply = (c.flags & kPremultiply) != 0;
    s.lit = (c.flags & kLit) != 0;
    s.srcBlend = c.srcBlend;
    s.dstBlend = c.dstBlend;
}

void MeshBatcher::sortItems() {
    // Opaque first; among them, group equal states. Transparent: by queue, then far to near.
    std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        const bool ta = transparent(a), tb = transparent(b);
        if (ta != tb) return !ta;
        if (!ta) return opaqueKey(a) < opaqueKey(b);
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.depth > b.depth;
    });
}

void MeshBatcher::upload(GLuint instanceBuffer) {
    instances_.clear();
    instances_.reserve(items_.size());
    for (const auto& d : items_) instances_.push_back(d.instance);
    streamBuffer(GL_ARRAY_BUFFER, instanceBuffer, instances_.size() * sizeof(MeshInstance),
                 instances_.data());
}

void MeshBatcher::prepare(GLuint instanceBuffer) {
    sortItems();
    upload(instanceBuffer);
    prepared_ = true;
}

void MeshBatcher::draw(const GpuMesh* meshes, GLuint instanceBuffer, const Uniforms& u,
                       DrawStats& stats) {
    if (items_.empty()) return;
    if (!prepared_) prepare(instanceBuffer);
    std::size_t i = 0;
    while (i < items_.size()) {
        const DrawItem& first = items_[i];
        std::size_t j = i + 1;
        while (j < items_.size() && items_[j].state == first.state &&
               items_[j].queue == first.queue)
            ++j;
        const RenderState& s = first.state;
        applyRenderState(s, u.lit, u.premultiply);
        // Boxes get darkened edges: the stack reads as separate notes, the track as a slab.
        glUniform1i(u.edges, s.lit && s.mesh == MeshKind::Box ? 1 : 0);
        // Bundles of banknotes differ a little from one another.
        glUniform1i(u.vary, s.mesh == MeshKind::Note ? 1 : 0);
        // Flat meshes show from both sides.
        if (s.mesh == MeshKind::Plane || s.mesh == MeshKind::Quad)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        const GpuMesh& mesh = meshes[static_cast<int>(s.mesh)];
        glBindVertexArray(mesh.vao);
        pointInstances(instanceBuffer, i);
        const auto count = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        ++stats.drawCalls;
        stats.instances += count;
        stats.triangles += count * mesh.indexCount / 3;
        i = j;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void MeshBatcher::drawHulls(const GpuMesh* meshes, GLuint instanceBuffer, GLint outlineUniform,
                            DrawStats& stats) {
    if (items_.empty()) return;
    auto key = [](const DrawItem& d) {
        return std::make_pair(static_cast<int>(d.state.mesh), d.outlinePx);
    };
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const DrawItem& a, const DrawItem& b) { return key(a) < key(b); });
    upload(instanceBuffer);
    prepared_ = false;
    glCullFace(GL_FRONT);
    std::size_t i = 0;
    while (i < items_.size()) {
        std::size_t j = i + 1;
        while (j < items_.size() && key(items_[j]) == key(items_[i])) ++j;
        glUniform1f(outlineUniform, items_[i].outlinePx);
        const GpuMesh& mesh = meshes[static_cast<int>(items_[i].state.mesh)];
        glBindVertexArray(mesh.vao);
        pointInstances(instanceBuffer, i);
        const auto count = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        ++stats.drawCalls;
        stats.instances += count;
        i = j;
    }
    glBindVertexArray(0);
    glCullFace(GL_BACK);
    glUniform1f(outlineUniform, 0.f);
}

}  // namespace engine::gfx
