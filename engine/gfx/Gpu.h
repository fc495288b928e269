#pragma once
// Thin owners of GL objects: programs, meshes with an instance stream, textures.
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/gfx/Gl.h"
#include "engine/gfx/Meshes.h"

namespace engine::gfx {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; on failure returns false and says why.
    bool build(const char* vertex, const char* fragment, std::string& error);
    // The same in two steps: begin() hands the sources to the driver and asks for nothing back, so
    // a driver that compiles on its own threads (a browser's) works while the caller goes on;
    // finish() waits for the result.
    void begin(const char* vertex, const char* fragment);
    bool finish(std::string& error);
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    GLuint vertex_ = 0, fragment_ = 0;  // between begin() and finish()
};

// A multisampled colour and depth target to draw into, then resolved into a plain framebuffer (a
// picture read back, or a browser canvas made without antialiasing of its own).
class MultisampleTarget {
public:
    MultisampleTarget() = default;
    ~MultisampleTarget();
    MultisampleTarget(const MultisampleTarget&) = delete;
    MultisampleTarget& operator=(const MultisampleTarget&) = delete;
    // (Re)makes the target at `size` with up to `samples` samples a pixel. Asks the driver for
    // nothing back after the first time (the most samples it takes), so a driver with threads of
    // its own allocates it while the caller goes on.
    void resize(glm::ivec2 size, int samples = 4);
    // Whether the driver can draw into it (waits for the driver).
    bool complete() const;
    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
    // Averages the samples into `fbo` (same size), leaving `fbo` bound for drawing.
    void resolveInto(GLuint fbo) const;
    // Tells the driver the samples are no longer needed (they are cleared before the next frame),
    // so a tiled phone GPU need not write them back to memory.
    void discard() const;
    // Gives the GL objects back (drawing then goes elsewhere).
    void reset();
    glm::ivec2 size() const { return size_; }
    GLuint framebuffer() const { return fbo_; }

private:
    glm::ivec2 size_{0};
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLint maxSamples_ = 0;  // asked for once
};

// One instance of an instanced mesh: a model matrix and a colour (80 bytes).
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// Uploads a mesh; its vertex array reads instances from `instanceBuffer`.
GpuMesh uploadMesh(const MeshData& data, GLuint instanceBuffer);
void destroyMesh(GpuMesh& m);
// With the mesh's vertex array bound: instances start `firstInstance` entries into the buffer
// (GLES 3.0 has no base instance, so each batch points the attributes anew).
void pointInstances(GLuint instanceBuffer, std::size_t firstInstance);

// Replaces what a buffer holds with `bytes` from `data`, orphaning the old store so the driver
// need not wait for the last frame's draws. Nothing is copied for an empty upload: WebGL 2 reads a
// length of 0 as "to the end of the source", which in the browser build is all of the memory.
void streamBuffer(GLenum target, GLuint buffer, std::size_t bytes, const void* data);

// The built-in textures, made in code: "note" (a banknote print), "stripes", "checker"; a ".png"
// path is a picture of the current content tree; anything else white.
GLuint makeTexture(std::string_view name);

// Texture names are numbered once, process-wide, so a material keeps its number whichever
// renderer draws it; the plain white "" is 0.
int textureIndex(std::string_view name);
const std::string& textureName(int index);

}  // namespace engine::gfx
