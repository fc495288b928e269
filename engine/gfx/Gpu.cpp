/*
 * Turns shader source, mesh data and texture names into OpenGL objects, and keeps a multisampled
 * framebuffer that is resolved into another one. Shader programs are built in two steps, begin and
 * then finish, with errors gathered only in the second. A mesh records its vertex layout in a
 * vertex array once; later only its instance attributes are pointed elsewhere. Textures come from
 * small painters or a PNG of the content tree, while a separate list of names, which touches no GL
 * state, gives each name a lasting number. The GL work needs a current context, and many functions
 * leave their object bound.
 */
#include "engine/gfx/Gpu.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/Content.h"

namespace engine::gfx {
namespace {

// Does not ask whether the compile worked: a failure shows up as a failed link in Program::finish,
// which then reads this shader's log.
GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The compile log of a shader that failed; empty when it compiled.
std::string compileError(GLuint s, const char* kind) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    return std::string(kind) + log;
}

// Red goes in the lowest byte, so on a little-endian machine the bytes lie in memory as R, G, B,
// A, the order glTexImage2D is told to read. Values are clamped and rounded: 0.25 gives 63.75 +
// 0.5, cut to 64, and 1.12 gives 255.
std::uint32_t rgba(float r, float g, float b) {
    auto c = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
    };
    return c(r) | (c(g) << 8) | (c(b) << 16) | (0xFFu << 24);
}

// A banknote print, white-based so the material colour tints it: a light border, a darker frame,
// an oval in the middle and value corners.
std::vector<std::uint32_t> notePixels(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            // The distance to the nearest side in units of the height. The horizontal part is
            // doubled because the note is twice as wide as high: at 256 by 128 the 0.05 border is
            // 6.4 pixels on all sides.
            const float edge = std::min(std::min(u, 1.f - u) * 2.f, std::min(v, 1.f - v));
            float k = 1.f;
            if (edge < 0.05f)
                k = 1.08f;
            else if (edge < 0.09f)
                k = 0.72f;
            const float ox = (u - 0.5f) / 0.2f, oy = (v - 0.5f) / 0.32f;
            const float oval = ox * ox + oy * oy;
            // The oval spans u 0.3 to 0.7 and v 0.18 to 0.82, with a dark ring at its rim. The
            // corner patches below start past the frame and end at u 0.13, so they overlap
            // neither.
            if (oval < 1.f) k = oval > 0.78f ? 0.7f : 1.12f;
            const float cx = std::min(u, 1.f - u), cy = std::min(v, 1.f - v);
            if (cx > 0.05f && cx < 0.13f && cy > 0.12f && cy < 0.3f) k = 0.8f;
            // A faint ripple of at most 0.04. Where k is 1.08 or 1.12 the sum stays above 1 and
            // clamps to plain white, so it shows only in the darker parts and, where k is 1, in
            // its negative half.
            const float wave = 0.04f * std::sin(u * 60.f) * std::sin(v * 9.f);
            px[static_cast<std::size_t>(y * w + x)] = rgba(k + wave, k + wave, k + wave);
        }
    }
    return px;
}

std::vector<std::uint32_t> stripePixels(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Diagonal bands a quarter of the width wide. At 64 by 64 they are 16 pixels, a light
            // and dark pair is 32, and the pattern repeats without a seam. A width below 4 would
            // divide by zero.
            const bool dark = ((x + y) / (w / 4)) % 2 == 0;
            px[static_cast<std::size_t>(y * w + x)] =
                dark ? rgba(0.25f, 0.25f, 0.25f) : rgba(1.f, 1.f, 1.f);
        }
    return px;
}

std::vector<std::uint32_t> checkerPixels(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Eight squares along each side, an even number, so the colours still alternate across
            // the edge when the texture repeats. Both sides must be at least 8, or the division is
            // by zero.
            const bool dark = ((x / (w / 8)) + (y / (h / 8))) % 2 == 0;
            px[static_cast<std::size_t>(y * w + x)] =
                dark ? rgba(0.12f, 0.12f, 0.12f) : rgba(1.f, 1.f, 1.f);
        }
    return px;
}

// A picture of the content tree ("textures/noteDollar.png"): power-of-two sides of at most 512, as
// the content check asks. Empty (logged) when it does not read.
std::vector<std::uint32_t> contentPixels(std::string_view name, int& w, int& h) {
    const Content* content = Content::current();
    std::vector<std::uint32_t> px;
    // Without a content tree the result is empty too, but nothing is logged.
    if (!content) return px;
    std::ifstream in(content->root() + "/" + std::string(name), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    int n = 0;
    // The last argument asks for four channels whatever the file holds, which is why the copy
    // below counts 4 bytes per pixel and n goes unused. A file that did not open has no bytes and
    // takes the same error path as a broken one.
    stbi_uc* data =
        bytes.empty()
            ? nullptr
            : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        logError("GFX TEXTURE DOES NOT READ " + std::string(name));
        return px;
    }
    px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::copy_n(data, px.size() * 4, reinterpret_cast<unsigned char*>(px.data()));
    stbi_image_free(data);
    return px;
}

}  // namespace

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::build(const char* vertex, const char* fragment, std::string& error) {
    begin(vertex, fragment);
    return finish(error);
}

// Starts both compiles and the link without asking for a result, since a status query can make the
// caller wait for the driver. The program is not ready until finish has returned true.
void Program::begin(const char* vertex, const char* fragment) {
    vertex_ = compile(GL_VERTEX_SHADER, vertex);
    fragment_ = compile(GL_FRAGMENT_SHADER, fragment);
    id_ = glCreateProgram();
    glAttachShader(id_, vertex_);
    glAttachShader(id_, fragment_);
    glLinkProgram(id_);
}

// Asks only for the link status when all went well, because a shader that failed to compile also
// fails the link. `error` is written only on failure.
bool Program::finish(std::string& error) {
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The first cause wins: the vertex shader's log, then the fragment shader's, and the
        // linker's own only when both compiled.
        error = compileError(vertex_, "vertex shader: ");
        if (error.empty()) error = compileError(fragment_, "fragment shader: ");
        if (error.empty()) {
            char log[2048] = {};
            glGetProgramInfoLog(id_, sizeof log, nullptr, log);
            error = std::string("link: ") + log;
        }
        glDeleteProgram(id_);
        // Zero keeps the destructor from deleting the program a second time.
        id_ = 0;
    }
    // A shader attached to a living program is only marked here and goes when the program does, so
    // the linked program keeps working.
    glDeleteShader(vertex_);
    glDeleteShader(fragment_);
    vertex_ = fragment_ = 0;
    return ok != 0;
}

MultisampleTarget::~MultisampleTarget() {
    reset();
}

// Zeroing the names makes a repeated call harmless. maxSamples_ is kept, so the driver's limit
// need not be asked again.
void MultisampleTarget::reset() {
    for (GLuint* rb : {&color_, &depth_})
        if (*rb) glDeleteRenderbuffers(1, rb);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = color_ = depth_ = 0;
    size_ = glm::ivec2(0);
}

// Rebuilds everything, even for an unchanged size, and leaves the new framebuffer bound.
void MultisampleTarget::resize(glm::ivec2 size, int samples) {
    reset();
    size_ = size;
    if (maxSamples_ == 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // More samples than the driver allows would be a GL error and leave no storage; 8 asked of a
    // limit of 4 becomes 4. Colour and depth must use the same count, or the framebuffer is
    // incomplete.
    samples = std::min(samples, static_cast<int>(maxSamples_));
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

// The status call judges the framebuffer that is bound, so binding comes first. False before the
// first resize and after a reset.
bool MultisampleTarget::complete() const {
    if (!fbo_) return false;
    bind();
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Averages the samples into `fbo`. OpenGL ES wants equal rectangles and matching colour formats
// for such a blit, so it cannot scale. Depth is not copied, and `fbo` stays bound for what is
// drawn next.
void MultisampleTarget::resolveInto(GLuint fbo) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// Tells the driver that the samples need not be kept, which saves memory traffic on tiled GPUs.
// The contents are undefined afterwards, so resolve first; this target is left bound.
void MultisampleTarget::discard() const {
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
}

void streamBuffer(GLenum target, GLuint buffer, std::size_t bytes, const void* data) {
    glBindBuffer(target, buffer);
    // Fresh storage of the new size lets the driver keep the old one for draws still reading it,
    // instead of waiting for them.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

GpuMesh uploadMesh(const MeshData& data, GLuint instanceBuffer) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    // Each pointer call stores the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer must still be bound here.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &m.ibo);
    // The index buffer binding belongs to the vertex array, so it is made while the array is bound
    // and must not be undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    for (GLuint i = 3; i <= 7; ++i) {
        glEnableVertexAttribArray(i);
        // Attributes 3 to 7 advance once per instance, not per vertex.
        glVertexAttribDivisor(i, 1);
    }
    pointInstances(instanceBuffer, 0);
    glBindVertexArray(0);
    return m;
}

// The instance buffer is not the mesh's own and is left alone. Clearing the struct makes a second
// call do nothing.
void destroyMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
}

// Changes the vertex array bound now, so bind the mesh's first. OpenGL ES 3.0 draws have no
// first-instance argument; moving the offsets takes its place. The matrix fills attributes 3 to 6,
// one column each: column 2 starts 32 bytes into the instance.
void pointInstances(GLuint instanceBuffer, std::size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    const std::size_t base = firstInstance * sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
}

GLuint makeTexture(std::string_view name) {
    int w = 4, h = 4;
    std::vector<std::uint32_t> px;
    if (name == "note") {
        w = 256;
        h = 128;
        px = notePixels(w, h);
    } else if (name == "stripes") {
        w = h = 64;
        px = stripePixels(w, h);
    } else if (name == "checker") {
        w = h = 64;
        px = checkerPixels(w, h);
    } else if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
        px = contentPixels(name, w, h);
    }
    // An unknown name or an unreadable picture becomes plain white, which leaves a colour
    // multiplied by it unchanged. The size is set again because the loader may have altered it.
    if (px.empty()) {
        w = h = 4;
        px.assign(16, 0xFFFFFFFFu);
    }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The minifying filter below reads mip levels; without them the texture would be incomplete
    // and sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

namespace {
std::vector<std::string>& textureNames() {
    // Starts with one entry, so textureName has something to return for a bad index.
    static std::vector<std::string> names{std::string()};
    return names;
}
}  // namespace

// Finds the name or appends it. Names are never removed or reordered, so an index stays valid for
// the whole run.
int textureIndex(std::string_view name) {
    auto& names = textureNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

// The reference holds only until textureIndex adds another name, since the vector may then move
// its strings.
const std::string& textureName(int index) {
    const auto& names = textureNames();
    return index >= 0 && static_cast<std::size_t>(index) < names.size()
               ? names[static_cast<std::size_t>(index)]
               : names[0];
}

}  // namespace engine::gfx
