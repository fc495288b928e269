// Native builds only: the browser draws into its canvas.
#ifndef __EMSCRIPTEN__
#include "engine/gfx/Headless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <memory>

#include "engine/app/Options.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/gfx/Gpu.h"
#include "engine/gfx/Graphics.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::gfx {
namespace {

// Mesa keeps a few bytes of the display it opens, and its shader compiler some more on the first
// draw, until the process ends; the leak checker of sanitized builds is told not to count them.
struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#endif
};

// One triangle into a one-pixel framebuffer, so the driver sets itself up now.
void warmUp() {
    static const char* vs =
        "#version 300 es\nvoid main() { gl_Position = vec4(float(gl_VertexID) - 1.0, 0.0, 0.0, "
        "1.0); }\n";
    static const char* fs =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    std::string error;
    Program p;
    if (!p.build(vs, fs, error)) return;
    GLuint fbo = 0, rb = 0, vao = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    p.use();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &rb);
    glDeleteFramebuffers(1, &fbo);
}

}  // namespace

HeadlessContext::~HeadlessContext() {
    auto display = static_cast<EGLDisplay>(display_);
    if (!display) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    eglTerminate(display);
}

bool HeadlessContext::create(std::string& error) {
    [[maybe_unused]] DriverAllocations quiet;
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = "no surfaceless EGL display";
        return false;
    }
    display_ = display;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                     EGL_NONE};
    EGLContext ctx = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                      EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error = "cannot create an OpenGL ES 3 context";
        return false;
    }
    context_ = ctx;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        error = "cannot make the context current";
        return false;
    }
    warmUp();
    return true;
}

RenderTarget::~RenderTarget() {
    if (readRb_) glDeleteRenderbuffers(1, &readRb_);
    if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
}

bool RenderTarget::create(glm::ivec2 size, int samples) {
    draw_.resize(size, samples);
    const bool drawOk = draw_.complete();
    glGenFramebuffers(1, &readFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
    glGenRenderbuffers(1, &readRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, readRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, readRb_);
    const bool readOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    bind();
    return drawOk && readOk;
}

void RenderTarget::bind() const {
    draw_.bind();
}

std::vector<std::uint8_t> RenderTarget::read() const {
    const glm::ivec2 size = draw_.size();
    draw_.resolveInto(readFbo_);
    const auto row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> px(row * static_cast<std::size_t>(size.y));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL reads bottom row first.
    std::vector<std::uint8_t> flipped(px.size());
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &px[static_cast<std::size_t>(size.y - 1 - y) * row], row);
    bind();
    return flipped;
}

bool writePng(const std::string& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba) {
    return stbi_write_png(file.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4) != 0;
}

namespace {

// Declared in this order so the renderer and target go before the context.
struct PictureRig {
    HeadlessContext context;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<RenderTarget> target;
};

}  // namespace

std::function<bool()> headlessPicture(World& world, const RunOptions& options) {
    auto rig = std::make_shared<PictureRig>();
    std::string error;
    if (!rig->context.create(error)) {
        logError("GFX NO HEADLESS CONTEXT: " + error);
        return {};
    }
    rig->graphics = std::make_unique<Graphics>();
    rig->target = std::make_unique<RenderTarget>();
    const glm::ivec2 size(options.screenWidth, options.screenHeight);
    if (!rig->graphics->ok() || !rig->target->create(size)) {
        logError("GFX CANNOT RENDER OFF SCREEN");
        return {};
    }
    rig->graphics->loadFont(Graphics::defaultFontPath());
    World* w = &world;
    world.render = [rig, w] { rig->graphics->simulate(*w); };
    const std::string file = options.screenshotFile;
    return [rig, w, file, size] {
        rig->target->bind();
        rig->graphics->draw(*w, size);
        const bool ok = writePng(file, size, rig->target->read());
        if (ok)
            logInfo(fmt::format("GFX SCREENSHOT {} {}x{} draws={}", file, size.x, size.y,
                                rig->graphics->stats().drawCalls));
        else
            logError("GFX CANNOT WRITE " + file);
        return ok;
    };
}

}  // namespace engine::gfx
#endif
