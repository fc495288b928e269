#pragma once
// Draws a world: the sky, every renderer, sprite, particle effect and world text label seen by
// the scene's active camera, outline highlights, then the screen widgets on top. It reads only
// the look components (engine/look, engine/ui); the game is not known here.
//
// Needs a current OpenGL ES 3.0 context (a window, a browser canvas or a headless context).
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/FlatBatch.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Gpu.h"
#include "engine/gfx/MeshBatcher.h"
#include "engine/gfx/ModelDraw.h"
#include "engine/gfx/Particles.h"
#include "engine/gfx/ShadowMap.h"
#include "engine/scene/Component.h"

namespace engine {
class World;
class Node;
class Camera;
class Outline;
class Renderer;
class WorldText;
}  // namespace engine

namespace engine::gfx {

struct CameraView {
    glm::mat4 view{1.f}, projection{1.f}, viewProjection{1.f};
    glm::vec3 position{0.f}, forward{0.f, 0.f, 1.f};
    float fieldOfView = 60.f;  // vertical, degrees
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.f};
    // The camera's light, with what it leaves to be worked out filled in.
    glm::vec3 horizon{0.f}, overhead{0.f}, sunColor{0.5f}, sunDirection{-0.35f, -1.f, 0.45f};
    glm::vec3 skyLight{0.f}, groundLight{0.36f, 0.35f, 0.38f}, fogColor{0.f};
    float fogStart = 40.f, fogDensity = 0.012f;
};

// The scene's active camera (the first one met in scene order) for a viewport of `size` pixels;
// without one, a camera behind and above the origin. The camera looks along its node's +z with
// +x to the right of the screen.
CameraView cameraViewOf(const World& world, glm::vec2 size);
CameraView cameraViewOf(const Camera* camera, glm::vec2 size);

// One drawable component met on the frame's walk of the scene, in scene order (parents before
// their children), with its node's world matrix.
struct Drawable {
    Drawable() = default;
    // Built in place in the frame's list, field by field.
    Drawable(Component* c, DrawTag t, const Outline* o, const glm::mat4& m)
        : component(c), tag(t), outline(o), world(m) {}
    Component* component = nullptr;
    DrawTag tag = DrawTag::None;
    const Outline* outline = nullptr;  // the nearest enabled outline on the way down
    glm::mat4 world{1.f};
};

class Graphics {
public:
    // Without waitForShaders the shaders compile while the caller goes on (a browser page loading
    // its content) and are waited for at the first draw; ok() tells of them only after that.
    explicit Graphics(bool waitForShaders = true);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The font of all text; without one, text is not drawn. The current content's baked glyphs
    // (kGlyphFile, made by tools/bake-glyphs.sh) come with it; loadBakedGlyphs() takes them for
    // a font loaded before the content was (false without them).
    bool loadFont(const std::string& path);
    bool loadBakedGlyphs();
    // The glyph file's bytes, come while the game runs (the browser fetches the file after its
    // first frame, outside its content package), or with `problem` why they did not come (one
    // warning, nothing changed). Text laid out from the next frame on takes its glyphs from the
    // file. Called between frames: not between building the draw lists and drawing them.
    bool takeBakedGlyphs(std::string_view bytes, const std::string& problem = {});
    static constexpr const char* kGlyphFile = "fonts/glyphs.atlas";
    Font& font() { return font_; }
    // $STACKRUN_FONT, else DejaVu Sans Bold where Debian puts it (the browser build packs it at
    // /fonts/DejaVuSans-Bold.ttf).
    static std::string defaultFontPath();

    // Moves the particles by the frame's game time; once per frame, whether drawn or not.
    // A draw() right after it in the same frame reuses its walk of the scene.
    void simulate(World& world);
    // Draws the world into the bound framebuffer, `size` pixels; with listsBuilt, from the lists
    // buildDrawLists() has just made for this world and size.
    void draw(World& world, glm::ivec2 size, bool listsBuilt = false);
    // What draw() does before it calls OpenGL: walks the scene and fills the draw lists.
    void buildDrawLists(World& world, glm::ivec2 size);
    const std::vector<Drawable>& drawables() const { return drawables_; }
    const DrawStats& stats() const { return stats_; }
    const Particles& particles() const { return particles_; }

private:
    struct Walk;
    void gather(World& world);
    void gatherNode(const Node& node, const Outline* outline);
    void collect(World& world, const CameraView& cam, glm::vec2 size);
    struct Look {
        bool valid = false;
        const Material* material = nullptr;
        RenderState state;
        int queue = 0;
        glm::vec4 color{1.f};
    };
    const Look& lookOf(const Material* m);
    void addMesh(const Drawable& d, const CameraView& cam, float outlineScale);
    void addSprite(const Drawable& d, const CameraView& cam);
    void addWorldText(const WorldText& t, const glm::mat4& m, Walk& walk);
    void addModel(const Renderer& r, const glm::mat4& m, const Outline* outline,
                  const CameraView& cam, float outlineScale);
    void addParticles(const CameraView& cam);
    void drawBackground(const CameraView& cam);
    void drawShadows(const CameraView& cam);
    void drawMeshes(const CameraView& cam, glm::vec2 size);
    void drawFlat(FlatBatch& batch, const glm::mat4& viewProjection);
    void uploadAtlas();
    // A texture by index, made the first time it is asked for.
    GLuint texture(int index) {
        const auto i = static_cast<std::size_t>(index);
        if (index >= 0 && i < textures_.size() && textures_[i]) return textures_[i];
        return makeTextureAt(index);
    }
    GLuint makeTextureAt(int index);
    GLuint texture(const Material* m);

    std::string error_;
    bool shadersDone_ = false;
    void finishShaders();
    Program meshProgram_, skyProgram_, flatProgram_, shadowProgram_;
    std::unique_ptr<ShadowMap> shadows_;
    GLuint instanceBuffer_ = 0;
    GLuint skyVao_ = 0;
    GLuint atlasTexture_ = 0;
    bool atlasDefined_ = false;  // the driver has the atlas's storage and a whole copy
    int atlasRowsOnDriver_ = 0;  // rows from the top its copy may hold glyphs in
    GpuMesh meshes_[static_cast<int>(MeshKind::Count)];
    std::vector<GLuint> textures_;  // by texture index; 0 until first used
    MeshBatcher opaque_, transparent_, hulls_;
    std::unique_ptr<ModelDraw> models_;
    std::unique_ptr<FlatBatch> worldText_, screen_;
    Font font_;
    TextLayout layout_;
    Particles particles_;
    DrawStats stats_;
    std::vector<Drawable> drawables_;
    Look look_;  // of the last mesh added
    const Camera* camera_ = nullptr;
    CameraView view_;  // the first enabled camera of the walk
    const World* gatheredWorld_ = nullptr;
    std::uint64_t gatheredFrame_ = 0;
    bool gathered_ = false;
};

}  // namespace engine::gfx
