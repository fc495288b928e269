/*
 * Turns a World into one frame of OpenGL drawing. The scene is walked into a flat list of
 * drawables plus a camera, that list is sorted into opaque, transparent, hull, model and text
 * batches, and draw() sends the batches out: shadow map, sky, meshes, world text, then widgets.
 * simulate() can do the walk early for the particles, and buildDrawLists() reuses it while world
 * and frame number still match. The drawables are raw pointers into the scene, so nothing in it
 * may be destroyed between the walk and the building of the lists. A current GL context is needed
 * from construction to destruction.
 */
#include "engine/gfx/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/app/World.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/data/Content.h"
#include "engine/gfx/Shaders.h"
#include "engine/gfx/TextDraw.h"
#include "engine/gfx/UiDraw.h"
#include "engine/look/Camera.h"
#include "engine/look/Outline.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"
#include "engine/ui/Widget.h"

namespace engine::gfx {
namespace {

// The walk and the lists reach objects and components through pointers, which the hardware
// cannot guess: their cache lines are asked for a few items ahead of need.
constexpr std::size_t kAhead = 8;
// Touches one address per 64 bytes, so 2 lines means offsets 0 and 64. A prefetch is a hint: it
// changes no value and does not fault on a bad address.
void prefetchLines(const void* at, std::size_t lines) {
    const char* p = static_cast<const char*>(at);
    for (std::size_t i = 0; i < lines; ++i) __builtin_prefetch(p + 64 * i);
}

glm::vec3 rgb(const glm::vec4& c) {
    return glm::vec3(c);
}

// Depth first, an object's own components before its children, and the first enabled camera wins.
// An inactive object hides its whole subtree. gatherNode() picks its camera in the same order, so
// both ways of finding one agree.
const Camera* findCamera(const Object& o) {
    if (!o.activeSelf()) return nullptr;
    for (const auto& c : o.components())
        if (c->drawTag() == DrawTag::Camera && c->enabled())
            return static_cast<const Camera*>(c.get());
    for (const Node* child : o.node().children())
        if (const Camera* c = findCamera(child->object())) return c;
    return nullptr;
}

// What the camera's light leaves to be worked out: the horizon a light tint of the sky overhead
// (the clear colour), the sky light a grey tinted by the horizon, the haze the horizon's colour, so
// far things fade into the sky behind them.
void fillLight(CameraView& v, const Camera* cam) {
    v.overhead = rgb(v.clearColor);
    // An overhead channel of 0.5 gives 0.5 * 0.4 + 1 * 0.6 = 0.8.
    v.horizon = glm::mix(v.overhead, glm::vec3(1.f), 0.6f);
    v.sunDirection = glm::normalize(v.sunDirection);
    // Without a camera the sun colour, ground light and fog distances keep the defaults of
    // CameraView.
    if (!cam) {
        v.skyLight = glm::mix(glm::vec3(0.6f), v.horizon, 0.2f);
        v.fogColor = v.horizon;
        return;
    }
    // An alpha of 0 stands for "not set" here and for the sky light and fog below. The horizon has
    // to be settled first, because both of those fall back on it.
    if (cam->horizonColor.a > 0.f) v.horizon = rgb(cam->horizonColor.vec4());
    v.sunColor = rgb(cam->sunColor.vec4());
    // Normalising a zero vector would give NaN, so a direction shorter than about 0.001 is ignored
    // and the default one stays.
    if (glm::dot(cam->sunDirection, cam->sunDirection) > 1e-6f)
        v.sunDirection = glm::normalize(cam->sunDirection);
    // With a horizon channel of 0.8 the fallback is 0.6 * 0.8 + 0.8 * 0.2 = 0.64.
    v.skyLight = cam->skyLight.a > 0.f ? rgb(cam->skyLight.vec4())
                                       : glm::mix(glm::vec3(0.6f), v.horizon, 0.2f);
    v.groundLight = rgb(cam->groundLight.vec4());
    v.fogColor = cam->fogColor.a > 0.f ? rgb(cam->fogColor.vec4()) : v.horizon;
    v.fogStart = std::max(cam->fogStart, 0.f);
    v.fogDensity = std::max(cam->fogDensity, 0.f);
}

}  // namespace

// What the steps of one collect() share. It lives on that call's stack and owns nothing it points
// to.
struct Graphics::Walk {
    const CameraView* cam = nullptr;
    glm::vec2 size{1.f};
    float outlineScale = 1.f;  // pixels per reference pixel
    World* world = nullptr;
};

// Searches the tree itself, so it works without a gather() beforehand. If no root holds a camera,
// the null left in cam asks for the default view.
CameraView cameraViewOf(const World& world, glm::vec2 size) {
    const Camera* cam = nullptr;
    for (const Object* root : world.scene.roots())
        if ((cam = findCamera(*root))) break;
    return cameraViewOf(cam, size);
}

// A null camera gives a fixed view from (0, 8, -12), looking about 27 degrees down: it meets y = 0
// some 16 units further along z, at z = 4.
CameraView cameraViewOf(const Camera* cam, glm::vec2 size) {
    CameraView v;
    glm::quat rot =
        glm::quatLookAtLH(glm::normalize(glm::vec3(0.f, -0.5f, 1.f)), glm::vec3(0.f, 1.f, 0.f));
    float nearClip = 0.3f, farClip = 1000.f;
    v.position = {0.f, 8.f, -12.f};
    if (cam) {
        v.position = cam->node().position();
        rot = cam->node().rotation();
        v.fieldOfView = cam->fieldOfView;
        // The projection divides by the near distance's span to the far one, so near is kept above
        // 0 and far at least 1 beyond it, whatever the camera says.
        nearClip = std::max(cam->nearClip, 0.01f);
        farClip = std::max(cam->farClip, nearClip + 1.f);
        v.clearColor = cam->clearColor.vec4();
    }
    fillLight(v, cam);
    // Stays a unit vector under a unit rotation, so the dot products with it further down are
    // depths in world units.
    v.forward = rot * glm::vec3(0.f, 0.f, 1.f);
    // The pose takes camera space to the world and the view is its inverse. It is built from
    // position and rotation alone, so a scale on the camera's node does not enter through this
    // matrix.
    const glm::mat4 pose = glm::translate(glm::mat4(1.f), v.position) * glm::mat4_cast(rot);
    v.view = glm::inverse(pose);
    // A target of zero height would divide by zero; it gets a square aspect instead.
    const float aspect = size.y > 0.f ? size.x / size.y : 1.f;
    const float fov = glm::radians(std::clamp(v.fieldOfView, 1.f, 179.f));
    // Left-handed view space: +z ahead, +x to the right of the screen.
    v.projection = glm::perspectiveLH_NO(fov, aspect, nearClip, farClip);
    v.viewProjection = v.projection * v.view;
    return v;
}

// With waitForShaders false this returns while the driver may still be compiling, and the first
// draw() that gets past its size check collects the result.
Graphics::Graphics(bool waitForShaders) {
    // Made before the shaders are handed over: its completeness check waits for the driver to
    // finish all work asked of it so far, and shader compiles are the slowest of that.
    shadows_ = std::make_unique<ShadowMap>();
    meshProgram_.begin(shaders::kMeshVertex, shaders::kMeshFragment);
    skyProgram_.begin(shaders::kSkyVertex, shaders::kSkyFragment);
    flatProgram_.begin(shaders::kFlatVertex, shaders::kFlatFragment);
    // Shares the mesh vertex shader, so the shadow pass places vertices by the same code as the
    // visible pass.
    shadowProgram_.begin(shaders::kMeshVertex, shaders::kShadowFragment);
    models_ = std::make_unique<ModelDraw>();
    // The buffer's name must exist before the meshes are uploaded, as their vertex arrays are set
    // to read instances from it. Meshes are stored under their MeshKind number, which is how the
    // batches find them.
    glGenBuffers(1, &instanceBuffer_);
    for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k)
        meshes_[k] = uploadMesh(makeMesh(static_cast<MeshKind>(k)), instanceBuffer_);
    // Gets no attributes or buffers: drawBackground() binds it just to issue three vertices.
    glGenVertexArrays(1, &skyVao_);
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // The default minifying filter expects mipmaps, and the atlas has level 0 alone; left at the
    // default, the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    worldText_ = std::make_unique<FlatBatch>();
    screen_ = std::make_unique<FlatBatch>();
    if (waitForShaders) finishShaders();
}

// The done flag is set before anything can fail, so draw() does not try again after an error.
// finish() stands first in the condition so that it runs for all four programs, while just the
// first error is kept.
void Graphics::finishShaders() {
    shadersDone_ = true;
    for (Program* p : {&meshProgram_, &skyProgram_, &flatProgram_, &shadowProgram_})
        if (std::string e; !p->finish(e) && error_.empty()) error_ = e;
    if (!error_.empty()) {
        logError("GFX SHADER ERROR " + error_);
        return;
    }
    // Both programs draw posed models, so both are set up, and not before they are known to have
    // linked.
    ModelDraw::bindJoints(meshProgram_.id());
    ModelDraw::bindJoints(shadowProgram_.id());
}

// Slots of textures_ that were not asked for still hold 0 and are skipped. Members owning GL
// objects, the programs among them, are destroyed after this body, so the context must outlive the
// whole object.
Graphics::~Graphics() {
    for (auto& m : meshes_) destroyMesh(m);
    for (GLuint t : textures_)
        if (t) glDeleteTextures(1, &t);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

// The result speaks for the font alone: baked glyphs that are missing or refused do not make it
// false.
bool Graphics::loadFont(const std::string& path) {
    if (!font_.load(path)) {
        logWarning("GFX CANNOT READ FONT " + path + ": text is not drawn");
        return false;
    }
    loadBakedGlyphs();
    return true;
}

// The glyphs the content shows, baked ahead; without the file (or with one from another font)
// they are baked as text first asks for them.
bool Graphics::loadBakedGlyphs() {
    const Content* content = Content::current();
    if (!content || !font_.loaded()) return false;
    const std::string path = content->root() + "/" + kGlyphFile;
    std::string bytes;
    std::error_code ec;
    // The link itself is looked at, not its target: a dangling link counts as present and goes on
    // to the warning below, while a file that is simply absent returns quietly. The error code
    // overload keeps the check from throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    if (!readWholeFile(path, bytes)) return takeBakedGlyphs({}, "it cannot be read");
    return takeBakedGlyphs(bytes);
}

// A problem passed in skips the load and goes straight to the warning; otherwise loadBaked()
// supplies the reason. False is not fatal.
bool Graphics::takeBakedGlyphs(std::string_view bytes, const std::string& problem) {
    if (!font_.loaded()) return false;  // no text at all, as its warning said
    std::string why = problem;
    if (why.empty() && font_.loadBaked(bytes, why)) {
        logInfo("GFX GLYPH FILE LOADED {} GLYPHS", font_.glyphCount());
        return true;
    }
    logWarning("GFX GLYPH FILE " + std::string(kGlyphFile) + " NOT USED: " + why +
               ", GLYPHS ARE BAKED AS TEXT SHOWS THEM");
    return false;
}

std::string Graphics::defaultFontPath() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("STACKRUN_FONT"); env && *env) return env;
#ifdef __EMSCRIPTEN__
    return "/fonts/DejaVuSans-Bold.ttf";
#else
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#endif
}

// Makes a texture the first time its number is asked for, with 0 marking a slot not made yet.
// Asking for 5 on an empty table grows it to 6 slots and fills the last; 0 to 4 wait their turn. A
// negative number lands in slot 0.
GLuint Graphics::makeTextureAt(int index) {
    const auto i = static_cast<std::size_t>(std::max(index, 0));
    if (i >= textures_.size()) textures_.resize(i + 1, 0);
    if (!textures_[i]) textures_[i] = makeTexture(textureName(index));
    return textures_[i];
}

// applyMaterialCached() is called for the texture number it leaves in the material's drawCache;
// the render state and queue it also works out are thrown away. No material means texture 0, plain
// white.
GLuint Graphics::texture(const Material* m) {
    if (!m) return texture(0);
    RenderState unused;
    int queue = 0;
    applyMaterialCached(*m, unused, queue);
    return texture(m->drawCache.texture);
}

// World matrices are the nodes' kept ones: what has not moved since the last frame costs no
// product here.
void Graphics::gatherNode(const Node& node, const Outline* outline) {
    const Object& o = node.object();
    // Leaving here drops the whole subtree, not just this object.
    if (!o.activeSelf()) return;
    // An object with nothing to draw skips the matrix and the component loop, but its children are
    // still walked.
    if (const std::uint32_t tags = o.drawTags()) {
        const glm::mat4 m = node.worldMatrix();
        // Outlines are looked for in a pass of their own, so one listed after a renderer on the
        // same object still applies to it. The last enabled one wins and replaces what the parent
        // handed down. The pointer is a by-value parameter, so children inherit it and siblings do
        // not.
        if (tags & (1u << static_cast<unsigned>(DrawTag::Outline)))
            for (const auto& c : o.components())
                if (c->drawTag() == DrawTag::Outline && c->enabled())
                    outline = static_cast<const Outline*>(c.get());
        for (const auto& c : o.components()) {
            Component* comp = c.get();
            const DrawTag tag = comp->drawTag();
            if (tag == DrawTag::None || tag == DrawTag::Outline || !comp->enabled()) continue;
            if (tag == DrawTag::Camera) {
                // The first camera in walk order is kept and later ones are ignored.
                if (!camera_) camera_ = static_cast<const Camera*>(comp);
                continue;
            }
            drawables_.emplace_back(comp, tag, outline, m);
        }
    }
    // The next sibling is asked for while this one is walked.
    const std::vector<Node*>& kids = node.children();
    const std::size_t n = kids.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The size is rounded up to whole lines: an Object of 200 bytes would ask for (200 + 63) /
        // 64 = 4.
        if (i + 1 < n) prefetchLines(&kids[i + 1]->object(), (sizeof(Object) + 63) / 64);
        gatherNode(*kids[i], outline);
    }
}

void Graphics::gather(World& world) {
    drawables_.clear();
    // Without this reset a camera from the last walk, perhaps gone by now, would block the new
    // one.
    camera_ = nullptr;
    for (Object* root : world.scene.roots()) gatherNode(root->node(), nullptr);
    gatheredWorld_ = &world;
    gatheredFrame_ = world.time.frameCount;
}

// Walks the scene, lets the emitters release particles, then moves them on, so new particles take
// their first step in the frame they appear. Needs the GL context, as emitter textures are made on
// demand.
void Graphics::simulate(World& world) {
    gather(world);
    gathered_ = true;
    const float dt = world.time.deltaTime;
    for (const Drawable& d : drawables_) {
        if (d.tag != DrawTag::Particles) continue;
        const auto& e = static_cast<const ParticleEmitter&>(*d.component);
        if (!e.emitting) continue;
        EmitterPose pose;
        // The matrix columns give the pose: column 3 the position, column 1 the up axis, column 0
        // the size. Scale is read from x alone, so a node scaled (2, 1, 1) counts as 2.
        pose.position = glm::vec3(d.world[3]);
        // The tiny offset keeps a node flattened to zero height from normalising a zero vector.
        pose.up = glm::normalize(glm::vec3(d.world[1]) + glm::vec3(0.f, 1e-6f, 0.f));
        pose.scale = glm::length(glm::vec3(d.world[0]));
        particles_.emit(e, pose, dt, texture(e.material.get()));
    }
    // Runs even if no emitter is emitting, so particles already out go on.
    particles_.step(dt);
}

void Graphics::addMesh(const Drawable& d, const CameraView& cam, float outlineScale) {
    const auto& r = static_cast<const Renderer&>(*d.component);
    if (modelFileOf(r)) {  // one that does not read is logged and not drawn
        if (modelOf(r)) addModel(r, d.world, d.outline, cam, outlineScale);
        return;
    }
    // The index is kept on the component: a negative value means not looked up yet, and the name
    // is not read again while it is 0 or more.
    if (r.meshIndex < 0) r.meshIndex = static_cast<int>(meshKindNamed(r.mesh.name));
    const Look& look = lookOf(r.material.get());
    // Depth runs along the view, not straight to the object: seen from the origin looking down +z,
    // an object at (5, 0, 10) has depth 10, not 11.2.
    const float depth = glm::dot(glm::vec3(d.world[3]) - cam.position, cam.forward);
    DrawItem& item = (look.state.blend ? transparent_ : opaque_)
                         .add(look.state, look.queue, depth, d.world, look.color);
    // The shared look knows nothing of the mesh, so it is filled in on the item already in the
    // list. The hull below is copied after this line and therefore gets the same mesh and matrix.
    item.state.mesh = static_cast<MeshKind>(r.meshIndex);
    const Outline* outline = d.outline;
    if (outline && outline->color.a > 0.f && outline->width > 0.f) {
        DrawItem h = item;
        h.instance.color = outline->color.vec4();
        // A width of 3 at a scale of 1.5 makes a hull 4.5 pixels wide.
        h.outlinePx = outline->width * outlineScale;
        hulls_.add(h);
    }
}

// Neighbours in a stack share their material: what it draws with is worked out once a run of
// them. Kept for one build of the lists only, as materials may go between frames.
const Graphics::Look& Graphics::lookOf(const Material* m) {
    // The valid flag is needed because null is a real key, for renderers without a material. The
    // reference returned is overwritten by the next call with another material, so use it before
    // then.
    if (look_.valid && look_.material == m) return look_;
    look_.valid = true;
    look_.material = m;
    look_.state = RenderState{};
    look_.queue = DrawItem().queue;
    if (m) applyMaterialCached(*m, look_.state, look_.queue);
    // Reads the number applyMaterialCached() has just left in drawCache, so it must follow that
    // call.
    look_.state.texture = texture(m ? m->drawCache.texture : 0);
    look_.color = m ? m->color.vec4() : glm::vec4(1.f);
    return look_;
}

void Graphics::addSprite(const Drawable& d, const CameraView& cam) {
    const auto& s = static_cast<const SpriteRenderer&>(*d.component);
    DrawItem item;
    item.state.mesh = MeshKind::Quad;
    // A sprite that names a picture of the content (".png") shows it, tinted by its colour.
    int picture = 0;
    if (hasExtension(s.sprite, ".png")) {
        // Number 0 is plain white, so 0 or less means no picture looked up yet. Comparing the
        // names catches a sprite changed since the last frame.
        if (s.pictureIndex <= 0 || textureName(s.pictureIndex) != s.sprite)
            s.pictureIndex = textureIndex(s.sprite);
        picture = s.pictureIndex;
    }
    item.state.texture = texture(picture);
    item.state.lit = false;
    // Sprites go through the transparent list even at full alpha. They write no depth, so they do
    // not hide what is drawn after them.
    item.state.blend = true;
    item.state.depthWrite = false;
    item.queue = Material::kTransparentQueue;
    item.instance = {d.world, s.color.vec4()};
    item.depth = glm::dot(glm::vec3(d.world[3]) - cam.position, cam.forward);
    if (item.instance.color.a > 0.f) transparent_.add(item);
}

// A posed model takes its palette from the animator that drives it (on its object or above).
void Graphics::addModel(const Renderer& r, const glm::mat4& m, const Outline* outline,
                        const CameraView& cam, float outlineScale) {
    std::span<const glm::mat4> palette;
    // Climbs from the renderer's object towards the root until a palette is found. An animator
    // driving some other renderer is passed over, so a model nested under another does not pick up
    // its pose. With none found the palette stays empty.
    for (const Object* o = &r.object(); o && palette.empty(); o = o->parent())
        if (const auto* a = o->get<Animator>(); a && a->drivenRenderer() == &r)
            palette = a->palette();
    const bool outlined = outline && outline->color.a > 0.f && outline->width > 0.f;
    models_->add(modelOf(r), m, r.material.get(), palette,
                 glm::dot(glm::vec3(m[3]) - cam.position, cam.forward),
                 outlined ? outline->width * outlineScale : 0.f,
                 outlined ? outline->color.vec4() : glm::vec4(0.f));
}

// Lays the label out at roughly its size on screen, then scales it back to node units, so the
// baking size affects sharpness and not how large the label appears.
void Graphics::addWorldText(const WorldText& t, const glm::mat4& m, Walk& walk) {
    if (t.text.empty() || t.color.a <= 0.f || !font_.loaded()) return;
    const CameraView& cam = *walk.cam;
    const glm::vec3 at(m[3]);
    const float depth = glm::dot(at - cam.position, cam.forward);
    // Labels behind the camera or almost touching it are dropped; the depth is a divisor below and
    // must be positive.
    if (depth <= 0.05f) return;
    // Bake at the size the label covers on screen.
    const float lineWorld = t.fontSize * glm::length(glm::vec3(m[1]));
    const float pxPerUnit =
        walk.size.y / (2.f * std::tan(glm::radians(cam.fieldOfView) * 0.5f) * depth);
    const float px = std::clamp(lineWorld * pxPerUnit, 8.f, 200.f);
    // layout_ is scratch space shared with the widgets, so the result has to be emitted before
    // anything else is laid out.
    font_.layout(t.text, px, 0.f, layout_);
    if (layout_.lines.empty()) return;
    // A font size of 0.5 with a line height of 40 pixels gives 0.0125. The clamp above cancels out
    // here, as it changes the line height too.
    const float k = t.fontSize / layout_.lineHeight;  // node units per layout pixel
    const glm::mat4 toWorld = glm::scale(m, glm::vec3(k, k, 1.f));
    emitText(*worldText_, layout_, 0.5f, toWorld,
             glm::vec2(-layout_.width() * 0.5f, layout_.height() * 0.5f), t.color.vec4());
}

void Graphics::addParticles(const CameraView& cam) {
    for (const Particle& p : particles_.particles()) {
        DrawItem d;
        d.state.mesh = MeshKind::Box;
        d.state.texture = p.texture ? p.texture : texture(0);
        // Shrink away over the last third of the life.
        const float fade = std::clamp((p.life - p.age) / (p.life * 0.33f), 0.f, 1.f);
        const float s = p.size * fade;
        glm::mat4 m = glm::translate(glm::mat4(1.f), p.position) * glm::mat4_cast(p.rotation);
        // A thin slip: a size of 0.4 makes a box of 0.4 by 0.02 by 0.2.
        m = glm::scale(m, glm::vec3(s, s * 0.05f, s * 0.5f));
        d.instance = {m, p.color};
        d.depth = glm::dot(p.position - cam.position, cam.forward);
        // Particles of full alpha join the opaque list, and so they cast shadows as well; the
        // others are blended and cast none.
        if (p.color.a < 1.f) {
            d.state.blend = true;
            d.state.depthWrite = false;
            d.queue = Material::kTransparentQueue;
            transparent_.add(d);
        } else {
            opaque_.add(d);
        }
    }
}

// Rebuilds the batches from drawables_, so gather() must have run for this world.
void Graphics::collect(World& world, const CameraView& cam, glm::vec2 size) {
    opaque_.clear();
    transparent_.clear();
    hulls_.clear();
    models_->clear();
    look_.valid = false;
    worldText_->clear();
    screen_->clear();
    Walk walk;
    walk.cam = &cam;
    walk.size = size;
    walk.outlineScale = Canvas::scaleFactor(size);
    walk.world = &world;
    // Widgets are laid out in the input's screen size, which may differ from the target's pixels;
    // draw() projects them with the same size.
    const glm::vec2 screen = world.input.screenSize();
    const std::size_t count = drawables_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The components were last read on the walk, thousands of objects ago.
        if (i + kAhead < count) prefetchLines(drawables_[i + kAhead].component, 2);
        const Drawable& d = drawables_[i];
        switch (d.tag) {
            case DrawTag::Mesh:
                addMesh(d, cam, walk.outlineScale);
                break;
            case DrawTag::Sprite:
                addSprite(d, cam);
                break;
            case DrawTag::WorldText:
                addWorldText(static_cast<const WorldText&>(*d.component), d.world, walk);
                break;
            case DrawTag::None:
            case DrawTag::Camera:
            case DrawTag::Outline:
            case DrawTag::Particles:
                break;  // particles are drawn from their own list below
            default:
                if (isWidgetTag(d.tag))
                    addWidget(static_cast<const Widget&>(*d.component), screen, font_, layout_,
                              *screen_);
        }
    }
    addParticles(cam);
}

void Graphics::buildDrawLists(World& world, glm::ivec2 size) {
    // simulate() walked this frame's scene just now; otherwise walk it here.
    if (!gathered_ || gatheredWorld_ != &world || gatheredFrame_ != world.time.frameCount)
        gather(world);
    // A walk made by simulate() serves one build. A second build in the same frame walks again and
    // sees changes made in between.
    gathered_ = false;
    const glm::vec2 sz(size);
    view_ = cameraViewOf(camera_, sz);
    collect(world, view_, sz);
}

void Graphics::drawBackground(const CameraView& cam) {
    skyProgram_.use();
    // Undoes the camera, so that a point on the screen can be turned back into a direction in the
    // world.
    const glm::mat4 inverse = glm::inverse(cam.viewProjection);
    glUniformMatrix4fv(skyProgram_.uniform("uInvViewProj"), 1, GL_FALSE, &inverse[0][0]);
    glUniform3fv(skyProgram_.uniform("uCameraPos"), 1, &cam.position[0]);
    glUniform3fv(skyProgram_.uniform("uHorizon"), 1, &cam.horizon[0]);
    glUniform3fv(skyProgram_.uniform("uOverhead"), 1, &cam.overhead[0]);
    // The sky leaves the cleared depth untouched, so whatever is drawn later lands in front of it.
    // Culling is off so the triangle's winding does not matter. The state is put back below, since
    // drawMeshes() relies on it.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void Graphics::drawShadows(const CameraView& cam) {
    if (!shadows_->ok() || (opaque_.size() == 0 && models_->empty())) return;
    // Centre the shadowed square where the view meets the ground, not too near nor too far.
    float ahead = 16.f;
    // Height over downward slope is the distance along the view to y = 0: the default view at
    // height 8 with forward.y of -0.447 gives about 17.9. A view near level or upward would divide
    // by almost nothing or hit no ground, and keeps 16.
    if (cam.forward.y < -0.05f) ahead = std::clamp(cam.position.y / -cam.forward.y, 6.f, 30.f);
    const glm::mat4& light = shadows_->aim(cam.position + cam.forward * ahead, cam.sunDirection);
    shadowProgram_.use();
    glUniformMatrix4fv(shadowProgram_.uniform("uViewProj"), 1, GL_FALSE, &light[0][0]);
    // The vertex shader is the one that swells hulls, so the outline is set to 0 for true outlines
    // of the casters.
    glUniform1f(shadowProgram_.uniform("uOutlinePx"), 0.f);
    shadows_->begin();
    glFrontFace(GL_CCW);  // the light's view is not mirrored
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths a little away from the light, so that lit surfaces do not shade
    // themselves in speckles.
    glPolygonOffset(1.5f, 3.f);
    // Opaque things alone cast shadows: hulls and the transparent lists are not drawn here.
    opaque_.draw(meshes_, instanceBuffer_, MeshBatcher::Uniforms{}, stats_);
    ModelDraw::Uniforms mu;
    mu.skinned = shadowProgram_.uniform("uSkinned");
    models_->drawOpaque(mu, stats_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back to the winding draw() chose for the mirrored camera view; left as it was, the next
    // passes would cull the wrong faces.
    glFrontFace(GL_CW);
}

void Graphics::drawMeshes(const CameraView& cam, glm::vec2 size) {
    meshProgram_.use();
    glUniformMatrix4fv(meshProgram_.uniform("uViewProj"), 1, GL_FALSE, &cam.viewProjection[0][0]);
    glUniform2f(meshProgram_.uniform("uViewport"), size.x, size.y);
    glUniform1f(meshProgram_.uniform("uOutlinePx"), 0.f);
    glUniform3fv(meshProgram_.uniform("uLightDir"), 1, &cam.sunDirection[0]);
    glUniform3fv(meshProgram_.uniform("uSunColor"), 1, &cam.sunColor[0]);
    glUniform3fv(meshProgram_.uniform("uSkyLight"), 1, &cam.skyLight[0]);
    glUniform3fv(meshProgram_.uniform("uGroundLight"), 1, &cam.groundLight[0]);
    glUniform3fv(meshProgram_.uniform("uCameraPos"), 1, &cam.position[0]);
    glUniform3fv(meshProgram_.uniform("uFogColor"), 1, &cam.fogColor[0]);
    glUniform2f(meshProgram_.uniform("uFog"), cam.fogStart, cam.fogDensity);
    // Unit 0 is for the material's texture and unit 1 for the shadow map. Unit 0 must be active
    // again after the map is bound, because the texture binds that follow go to the active unit.
    glUniform1i(meshProgram_.uniform("uTex"), 0);
    glUniform1i(meshProgram_.uniform("uShadowMap"), 1);
    glUniform1i(meshProgram_.uniform("uShadows"), shadows_->ok() ? 1 : 0);
    glUniformMatrix4fv(meshProgram_.uniform("uLightViewProj"), 1, GL_FALSE,
                       &shadows_->lightViewProjection()[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows_->texture());
    glActiveTexture(GL_TEXTURE0);
    MeshBatcher::Uniforms u;
    u.lit = meshProgram_.uniform("uLit");
    u.premultiply = meshProgram_.uniform("uPremultiply");
    u.edges = meshProgram_.uniform("uEdges");
    u.vary = meshProgram_.uniform("uVary");

    ModelDraw::Uniforms mu;
    mu.lit = u.lit;
    mu.premultiply = u.premultiply;
    mu.edges = u.edges;
    mu.skinned = meshProgram_.uniform("uSkinned");
    mu.outline = meshProgram_.uniform("uOutlinePx");

    opaque_.draw(meshes_, instanceBuffer_, u, stats_);
    // The batcher may leave this set, and the model uniforms above carry no location for it, so it
    // is cleared by hand before models are drawn.
    glUniform1i(u.vary, 0);
    models_->drawOpaque(mu, stats_);
    // Hulls are one flat colour: no light, no edges, and a white texture so the instance colour
    // comes through unchanged.
    glUniform1i(u.lit, 0);
    glUniform1i(u.premultiply, 0);
    glUniform1i(u.edges, 0);
    glUniform1i(u.vary, 0);
    glBindTexture(GL_TEXTURE_2D, texture(0));
    hulls_.drawHulls(meshes_, instanceBuffer_, mu.outline, stats_);
    models_->drawHulls(mu, stats_);
    // Blended things come last, so the opaque ones and the hulls are already there to blend over.
    transparent_.draw(meshes_, instanceBuffer_, u, stats_);
    glUniform1i(u.vary, 0);
    models_->drawTransparent(mu, stats_);
}

void Graphics::uploadAtlas() {
    // Bound before the early return, as the caller draws with the atlas even when nothing in it
    // has changed.
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    if (!font_.atlasChanged()) return;
    // Texels are single bytes and rows are not padded, while GL expects rows aligned to 4 bytes by
    // default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const unsigned char* pixels = font_.atlasPixels().data();
    if (!atlasDefined_) {
        // Once, the whole of it: the driver's copy is then known everywhere, empty rows included.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, pixels);
        stats_.atlasTexelsUploaded += Font::kAtlasSize * Font::kAtlasSize;
        atlasDefined_ = true;
        atlasRowsOnDriver_ = font_.atlasRowsInUse();
    } else if (font_.atlasWholeChanged()) {
        // A restarted atlas or a glyph file taken: the rows that hold glyphs now, and those the
        // driver's copy still holds old glyphs in (empty now), not the empty rows below them.
        const int rows = std::max(font_.atlasRowsInUse(), atlasRowsOnDriver_);
        // If the driver has glyphs in 300 rows and 100 are in use now, 300 are sent: 200 of them
        // wipe old glyphs. The count then falls to 100.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, rows, GL_RED, GL_UNSIGNED_BYTE,
                        pixels);
        stats_.atlasTexelsUploaded += Font::kAtlasSize * rows;
        atlasRowsOnDriver_ = font_.atlasRowsInUse();
    } else {
        // A glyph added to an atlas the driver has: its rectangle only, read from the rows of
        // the whole atlas in memory.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, Font::kAtlasSize);
        for (const Font::AtlasRect& r : font_.atlasChanges()) {
            // The pointer stays at the atlas's first texel and the skips move the read to the
            // rectangle: for one at (40, 10), past 10 whole rows and 40 texels.
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RED, GL_UNSIGNED_BYTE,
                            pixels);
            stats_.atlasTexelsUploaded += r.width * r.height;
            atlasRowsOnDriver_ = std::max(atlasRowsOnDriver_, r.y + r.height);
        }
        // Unpack settings belong to the context, not the texture; left set, they would shift the
        // reads of later uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }
    // Marks the changes as sent, so the next batch of the frame does not upload them again.
    font_.markUploaded();
}

// The atlas goes up here rather than while text is laid out: by now the lists are complete, so the
// glyphs they added travel together.
void Graphics::drawFlat(FlatBatch& batch, const glm::mat4& viewProjection) {
    if (batch.empty()) return;
    flatProgram_.use();
    glUniformMatrix4fv(flatProgram_.uniform("uViewProj"), 1, GL_FALSE, &viewProjection[0][0]);
    glUniform1i(flatProgram_.uniform("uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    uploadAtlas();
    glEnable(GL_BLEND);
    // Alpha is blended by its own rule so that an opaque target stays opaque: 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour rule would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch.draw(stats_.drawCalls);
    glDisable(GL_BLEND);
}

// Draws into whichever framebuffer is bound on entry. With listsBuilt true the caller vouches that
// buildDrawLists() has run for this world and size; the view and lists are then used as they
// stand.
void Graphics::draw(World& world, glm::ivec2 size, bool listsBuilt) {
    stats_.reset();
    // The counters are already zero at this point, so a skipped frame reports no drawing.
    if (size.x <= 0 || size.y <= 0 || (shadersDone_ && !ok())) return;
    // The lists are built before the first wait for the shaders: a driver working on threads of
    // its own (a browser's) goes on compiling them meanwhile.
    if (!listsBuilt) buildDrawLists(world, size);
    if (!shadersDone_) finishShaders();
    if (!ok()) return;
    const glm::vec2 sz(size);
    const CameraView& cam = view_;
    // Remembered because the shadow pass draws into a target of its own; binding and viewport are
    // both set again after it.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear() obeys the depth mask, so with writes off the old depths would survive the clear
    // below.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the left-handed view mirrors counter-clockwise triangles
    // Prepared once and drawn twice, for the shadows and for the visible pass, so it has to come
    // before both.
    opaque_.prepare(instanceBuffer_);
    models_->prepare();
    drawShadows(cam);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, size.x, size.y);
    glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawBackground(cam);
    drawMeshes(cam, sz);

    // World text can be seen from behind, is hidden by nearer things, and writes no depth of its
    // own.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    drawFlat(*worldText_, cam.viewProjection);
    glDepthMask(GL_TRUE);
    // Widgets lie over the whole scene, whatever its depth.
    glDisable(GL_DEPTH_TEST);
    const glm::vec2 ui = world.input.screenSize();
    // Puts (0, 0) at the bottom left with y upward, in the units the widgets were laid out in.
    drawFlat(*screen_, glm::ortho(0.f, ui.x, 0.f, ui.y, -1.f, 1.f));
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gfx
