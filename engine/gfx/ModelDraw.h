#pragma once
// Draws the frame's models: flat ones (props) instanced by part and render state like the
// built-in meshes, posed ones (skinned characters, moving parts) one draw a part with their
// joint palette in a uniform buffer. Uploads each model's parts and images the first time it is
// seen, or ahead of that for models the content named; the same mesh program draws them, so
// shadows, outlines and fades work as on meshes.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/anim/ModelFile.h"
#include "engine/gfx/Gpu.h"
#include "engine/gfx/MeshBatcher.h"

namespace engine {
struct Material;
}

namespace engine::gfx {

class ModelDraw {
public:
    ModelDraw();
    ~ModelDraw();
    ModelDraw(const ModelDraw&) = delete;
    ModelDraw& operator=(const ModelDraw&) = delete;

    // Lets a program built from the mesh vertex shader read the joint palettes.
    static void bindJoints(GLuint program);

    void clear();
    // Every part of `model` at `world`, tinted and blended by `material` (may be null); a posed
    // model's `palette` (empty: its rest pose). An outline width > 0 also draws its hull.
    void add(const std::shared_ptr<const Model>& model, const glm::mat4& world,
             const Material* material, std::span<const glm::mat4> palette, float depth,
             float outlinePx, const glm::vec4& outlineColor);
    bool empty() const { return items_.empty(); }

    // Sorts and uploads; draw passes after it read the same data.
    void prepare();
    struct Uniforms {
        GLint lit = -1, premultiply = -1, edges = -1, skinned = -1, outline = -1;
    };
    void drawOpaque(const Uniforms& u, DrawStats& stats) { drawRange(false, u, stats); }
    void drawTransparent(const Uniforms& u, DrawStats& stats) { drawRange(true, u, stats); }
    void drawHulls(const Uniforms& u, DrawStats& stats);

private:
    struct GpuPart {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        GLuint texture = 0;
    };
    struct GpuModel {
        std::shared_ptr<const Model> model;  // kept alive while its buffers are
        std::vector<GpuPart> parts;
        std::vector<GLuint> textures;
        std::vector<glm::mat4> restPalette;
        std::uint32_t drawOrder = 0;  // 1 for the first model drawn, ...; 0 while never drawn
    };
    struct Item {
        const GpuPart* part = nullptr;
        std::uint64_t partOrder = 0;  // the model's draw order, then the part's index
        RenderState state;
        int queue = 2000;
        float depth = 0.f;
        int palette = -1;  // slot in the joint buffer; -1 drawn flat
        float outlinePx = 0.f;
        MeshInstance instance;
    };
    GpuModel& gpu(const std::shared_ptr<const Model>& m);
    void drawRange(bool transparent, const Uniforms& u, DrawStats& stats);
    void bindPalette(int slot) const;

    std::map<const Model*, GpuModel> models_;
    std::vector<Item> items_, hulls_;
    std::vector<MeshInstance> instances_;
    std::vector<glm::mat4> palettes_;  // kMaxJoints per slot
    GLuint instanceBuffer_ = 0, hullBuffer_ = 0, jointBuffer_ = 0;
    GLint slotBytes_ = 0;
    bool preparedOnce_ = false;  // the first frame reads ahead nothing
    std::uint32_t drawnModels_ = 0;
};

}  // namespace engine::gfx
