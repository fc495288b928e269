#pragma once
// Pictures without a display: an OpenGL ES context on Mesa's surfaceless EGL platform, an
// off-screen framebuffer (multisampled, resolved before reading) and PNG files.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/gfx/Gl.h"
#include "engine/gfx/Gpu.h"

namespace engine {
class World;
struct RunOptions;
}  // namespace engine

namespace engine::gfx {

class HeadlessContext {
public:
    HeadlessContext() = default;
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;
    // Creates the context and makes it current; false (and why) when there is no EGL.
    bool create(std::string& error);

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    bool create(glm::ivec2 size, int samples = 4);
    void bind() const;
    glm::ivec2 size() const { return draw_.size(); }
    // RGBA, top row first.
    std::vector<std::uint8_t> read() const;

private:
    MultisampleTarget draw_;
    GLuint readFbo_ = 0, readRb_ = 0;
};

bool writePng(const std::string& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba);

// For the runner's --screenshot: sets up a context, a renderer and a target of the run's screen
// size, moves the particles on every frame (through World::render) and returns what draws the
// current frame into the PNG file. Returns nothing when no context can be made.
std::function<bool()> headlessPicture(World& world, const RunOptions& options);

}  // namespace engine::gfx
