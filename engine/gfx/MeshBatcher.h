#pragma once
// Collects the meshes of a frame and draws them in as few calls as it can: opaque meshes grouped
// by mesh, texture and render state, each group one instanced draw; transparent ones (render
// queue 2500 and up) after them, by queue and then back to front, neighbours with the same state
// merged into one draw.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Material.h"
#include "engine/gfx/Gpu.h"
#include "engine/gfx/Meshes.h"

namespace engine::gfx {

struct DrawStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
    int atlasTexelsUploaded = 0;  // glyph atlas texels sent to the driver (a whole atlas: all)
    void reset() { *this = {}; }
};

// How a mesh is blended and lit; compared as one key.
struct RenderState {
    MeshKind mesh = MeshKind::Box;
    GLuint texture = 0;
    bool blend = false;
    bool depthWrite = true;
    bool premultiply = false;
    bool lit = true;
    std::uint8_t srcBlend =
        5;  // blend factors numbered 0 zero, 1 one, ... 5 src alpha, 10 one minus src alpha
    std::uint8_t dstBlend = 10;
    bool operator==(const RenderState&) const = default;
};

struct DrawItem {
    DrawItem() = default;
    DrawItem(const RenderState& s, int q, float d, const glm::mat4& model, const glm::vec4& color)
        : state(s), queue(q), depth(d), instance{model, color} {}
    RenderState state;
    int queue = 2000;
    float depth = 0.f;      // distance along the view, for transparent sorting
    float outlinePx = 0.f;  // outline hulls: width in pixels
    MeshInstance instance;
};

// A blend factor by its number in RenderState.
GLenum blendFactor(std::uint8_t f);

// Sets the GL state a batch of items in state `s` draws with: blending, depth writes, the lit
// and premultiply switches of the bound mesh program, and the texture.
void applyRenderState(const RenderState& s, GLint litUniform, GLint premultiplyUniform);

// Fills the blend part of a state from a material: its render queue, "_SrcBlend", "_DstBlend",
// "_ZWrite" and the "_ALPHAPREMULTIPLY_ON" keyword; "_EMISSION" draws it unlit.
void applyMaterial(const Material* m, RenderState& s, int& queue);
// The same, read from what the material remembers of its last reading (worked out again only
// when the material has changed); the texture is left to the caller.
void applyMaterialCached(const Material& m, RenderState& s, int& queue);

class MeshBatcher {
public:
    void clear() {
        items_.clear();
        prepared_ = false;
    }
    void add(const DrawItem& item) { items_.push_back(item); }
    // Built in place: a frame adds thousands.
    DrawItem& add(const RenderState& s, int queue, float depth, const glm::mat4& model,
                  const glm::vec4& color) {
        return items_.emplace_back(s, queue, depth, model, color);
    }
    std::size_t size() const { return items_.size(); }

    // The mesh program's per-batch switches.
    struct Uniforms {
        GLint lit = -1, premultiply = -1, edges = -1, vary = -1;
    };
    // Sorts the items and streams their instances; draw() does it when not done since clear(),
    // so two passes over the same items (shadows, then colour) upload once.
    void prepare(GLuint instanceBuffer);
    // Draws with a mesh program bound; `meshes` indexed by MeshKind. Switches not in the bound
    // program are left at -1.
    void draw(const GpuMesh* meshes, GLuint instanceBuffer, const Uniforms& u, DrawStats& stats);
    // Draws every item as an outline hull (front faces culled, one flat colour per instance).
    void drawHulls(const GpuMesh* meshes, GLuint instanceBuffer, GLint outlineUniform,
                   DrawStats& stats);

private:
    void sortItems();
    void upload(GLuint instanceBuffer);
    std::vector<DrawItem> items_;
    std::vector<MeshInstance> instances_;
    bool prepared_ = false;
};

}  // namespace engine::gfx
