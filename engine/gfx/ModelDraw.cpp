#include "engine/gfx/ModelDraw.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

#include "engine/data/Material.h"

namespace engine::gfx {

namespace {

constexpr GLuint kJointBinding = 0;
constexpr GLsizeiptr kPaletteBytes = static_cast<GLsizeiptr>(sizeof(glm::mat4)) * Model::kMaxJoints;

GLuint uploadImage(const ModelImage& img) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

bool transparent(const RenderState& s) {
    return s.blend;
}

}  // namespace

ModelDraw::ModelDraw() {
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &hullBuffer_);
    glGenBuffers(1, &jointBuffer_);
    GLint align = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    align = std::max(align, 1);
    slotBytes_ = static_cast<GLint>((kPaletteBytes + align - 1) / align * align);
    // A palette is always bound, so the mesh program's joint block is backed even when no model
    // is drawn (browsers refuse a draw otherwise).
    std::vector<glm::mat4> identity(Model::kMaxJoints, glm::mat4(1.f));
    glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, kPaletteBytes, identity.data(), GL_DYNAMIC_DRAW);
    glBindBufferRange(GL_UNIFORM_BUFFER, kJointBinding, jointBuffer_, 0, kPaletteBytes);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // Built-in meshes have no vertex colours: the attribute reads as white for them.
    glVertexAttrib4f(8, 1.f, 1.f, 1.f, 1.f);
}

ModelDraw::~ModelDraw() {
    for (auto& [key, g] : models_) {
        for (GpuPart& p : g.parts) {
            glDeleteVertexArrays(1, &p.vao);
            glDeleteBuffers(1, &p.vbo);
            glDeleteBuffers(1, &p.ibo);
        }
        for (GLuint t : g.textures)
            if (t) glDeleteTextures(1, &t);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &hullBuffer_);
    glDeleteBuffers(1, &jointBuffer_);
}

void ModelDraw::bindJoints(GLuint program) {
    const GLuint block = glGetUniformBlockIndex(program, "Joints");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, kJointBinding);
}

ModelDraw::GpuModel& ModelDraw::gpu(const std::shared_ptr<const Model>& m) {
    auto it = models_.find(m.get());
    if (it != models_.end()) return it->second;
    GpuModel& g = models_[m.get()];
    g.model = m;
    GLuint white = 0;
    for (const ModelImage& img : m->images)
        g.textures.push_back(img.rgba.empty() ? 0 : uploadImage(img));
    if (std::find(g.textures.begin(), g.textures.end(), 0u) != g.textures.end() ||
        g.textures.size() < m->parts.size()) {
        white = makeTexture({});
        g.textures.push_back(white);
    }
    for (const ModelPart& part : m->parts) {
        GpuPart p;
        glGenVertexArrays(1, &p.vao);
        glBindVertexArray(p.vao);
        glGenBuffers(1, &p.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(part.vertices.size() * sizeof(ModelVertex)),
                     part.vertices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(ModelVertex));
        auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(ModelVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, uv)));
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              at(offsetof(ModelVertex, color)));
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                              at(offsetof(ModelVertex, joints)));
        glEnableVertexAttribArray(10);
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(ModelVertex, weights)));
        glGenBuffers(1, &p.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(part.indices.size() * sizeof(std::uint32_t)),
                     part.indices.data(), GL_STATIC_DRAW);
        p.indexCount = static_cast<GLsizei>(part.indices.size());
        for (GLuint i = 3; i <= 7; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        pointInstances(instanceBuffer_, 0);
        glBindVertexArray(0);
        const bool hasImage = part.image >= 0 &&
                              static_cast<std::size_t>(part.image) < m->images.size() &&
                              g.textures[static_cast<std::size_t>(part.image)] != 0;
        p.texture = hasImage ? g.textures[static_cast<std::size_t>(part.image)] : white;
        g.parts.push_back(p);
    }
    // The rest pose, for a posed model no animator drives.
    std::vector<glm::mat4> joints(static_cast<std::size_t>(m->skeleton.size()));
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const JointPose& r = m->skeleton.rest[j];
        glm::mat4 local = glm::mat4_cast(r.rotation);
        local[0] *= r.scale.x;
        local[1] *= r.scale.y;
        local[2] *= r.scale.z;
        local[3] = glm::vec4(r.translation, 1.f);
        const int parent = m->skeleton.parents[j];
        joints[j] = parent >= 0 ? joints[static_cast<std::size_t>(parent)] * local : local;
    }
    for (std::size_t e = 0; e < m->paletteJoints.size(); ++e)
        g.restPalette.push_back(joints[static_cast<std::size_t>(m->paletteJoints[e])] *
                                m->inverseBind[e]);
    return g;
}

void ModelDraw::clear() {
    items_.clear();
    hulls_.clear();
    palettes_.clear();
}

void ModelDraw::add(const std::shared_ptr<const Model>& model, const glm::mat4& world,
                    const Material* material, std::span<const glm::mat4> palette, float depth,
                    float outlinePx, const glm::vec4& outlineColor) {
    GpuModel& g = gpu(model);
    if (g.drawOrder == 0) g.drawOrder = ++drawnModels_;
    int slot = -1;
    if (model->posed) {
        if (palette.size() != g.restPalette.size()) palette = g.restPalette;
        slot = static_cast<int>(palettes_.size() / Model::kMaxJoints);
        palettes_.insert(palettes_.end(), palette.begin(), palette.end());
        palettes_.resize(palettes_.size() + Model::kMaxJoints - palette.size(), glm::mat4(1.f));
    }
    const glm::vec4 tint = material ? material->color.vec4() : glm::vec4(1.f);
    for (std::size_t i = 0; i < g.parts.size(); ++i) {
        Item it;
        it.part = &g.parts[i];
        it.partOrder = static_cast<std::uint64_t>(g.drawOrder) << 32 | i;
        it.state.texture = it.part->texture;
        if (material) applyMaterialCached(*material, it.state, it.queue);
        it.depth = depth;
        it.palette = slot;
        it.instance = {world, tint * model->parts[i].baseColor};
        items_.push_back(it);
        if (outlinePx > 0.f) {
            Item h = it;
            h.outlinePx = outlinePx;
            h.instance.color = outlineColor;
            hulls_.push_back(h);
        }
    }
}

void ModelDraw::prepare() {
    // From the second frame on, one named model a frame is read (or taken from the background
    // read) and uploaded before anything draws it, so the frame that first shows it mid-play
    // does no such work; the first frame only does what it draws.
    if (preparedOnce_) {
        if (const auto file = ModelFile::nextNamed())
            if (const auto& m = file->model()) gpu(m);
    }
    preparedOnce_ = true;
    // Opaque first, grouped by part, state and palette (flat ones share one instanced draw);
    // transparent ones by queue, then far to near. Model parts go in the order their models
    // were first drawn, so surfaces at equal depth cover each other the same way in every run.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        const bool ta = transparent(a.state), tb = transparent(b.state);
        if (ta != tb) return !ta;
        if (ta) return a.queue != b.queue ? a.queue < b.queue : a.depth > b.depth;
        return std::make_tuple(a.partOrder, a.palette, a.state.lit, a.queue) <
               std::make_tuple(b.partOrder, b.palette, b.state.lit, b.queue);
    });
    auto stream = [this](GLuint buffer, const std::vector<Item>& items) {
        instances_.clear();
        for (const Item& it : items) instances_.push_back(it.instance);
        streamBuffer(GL_ARRAY_BUFFER, buffer, instances_.size() * sizeof(MeshInstance),
                     instances_.data());
    };
    stream(instanceBuffer_, items_);
    stream(hullBuffer_, hulls_);
    const std::size_t slots = std::max<std::size_t>(palettes_.size() / Model::kMaxJoints, 1);
    glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(slots) * slotBytes_, nullptr,
                 GL_DYNAMIC_DRAW);
    for (std::size_t s = 0; s * Model::kMaxJoints < palettes_.size(); ++s)
        glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(s) * slotBytes_, kPaletteBytes,
                        &palettes_[s * Model::kMaxJoints]);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    bindPalette(0);
}

void ModelDraw::bindPalette(int slot) const {
    glBindBufferRange(GL_UNIFORM_BUFFER, kJointBinding, jointBuffer_,
                      static_cast<GLintptr>(std::max(slot, 0)) * slotBytes_, kPaletteBytes);
}

void ModelDraw::drawRange(bool wantTransparent, const Uniforms& u, DrawStats& stats) {
    std::size_t i = 0;
    while (i < items_.size()) {
        const Item& first = items_[i];
        std::size_t j = i + 1;
        if (transparent(first.state) != wantTransparent) {
            i = j;
            continue;
        }
        // Flat parts with the same state share a draw; posed ones each have their own palette.
        while (first.palette < 0 && j < items_.size() && items_[j].part == first.part &&
               items_[j].palette < 0 && items_[j].state == first.state &&
               items_[j].queue == first.queue)
            ++j;
        const RenderState& s = first.state;
        applyRenderState(s, u.lit, u.premultiply);
        glUniform1i(u.edges, 0);
        glUniform1i(u.skinned, first.palette >= 0 ? 1 : 0);
        if (first.palette >= 0) bindPalette(first.palette);
        glBindVertexArray(first.part->vao);
        pointInstances(instanceBuffer_, i);
        const auto count = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, first.part->indexCount, GL_UNSIGNED_INT, nullptr,
                                count);
        ++stats.drawCalls;
        stats.instances += count;
        stats.triangles += count * first.part->indexCount / 3;
        i = j;
    }
    glBindVertexArray(0);
    glUniform1i(u.skinned, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void ModelDraw::drawHulls(const Uniforms& u, DrawStats& stats) {
    if (hulls_.empty()) return;
    glCullFace(GL_FRONT);
    for (std::size_t i = 0; i < hulls_.size(); ++i) {
        const Item& h = hulls_[i];
        glUniform1f(u.outline, h.outlinePx);
        glUniform1i(u.skinned, h.palette >= 0 ? 1 : 0);
        if (h.palette >= 0) bindPalette(h.palette);
        glBindVertexArray(h.part->vao);
        glDisableVertexAttribArray(8);  // a hull is one flat colour, whatever the vertex colours
        pointInstances(hullBuffer_, i);
        glDrawElementsInstanced(GL_TRIANGLES, h.part->indexCount, GL_UNSIGNED_INT, nullptr, 1);
        glEnableVertexAttribArray(8);
        ++stats.drawCalls;
        ++stats.instances;
    }
    glBindVertexArray(0);
    glCullFace(GL_BACK);
    glUniform1f(u.outline, 0.f);
    glUniform1i(u.skinned, 0);
}

}  // namespace engine::gfx
