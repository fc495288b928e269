#pragma once
// The sun's shadows: a depth picture of the opaque meshes seen from the light, over a square
// of ground ahead of the camera; lit meshes darken where something nearer the light covers them.
#include <glm/glm.hpp>

#include "engine/gfx/Gl.h"

namespace engine::gfx {

class ShadowMap {
public:
    static constexpr int kSize = 2048;
    static constexpr float kHalfWidth = 24.f;  // world units covered either side of the focus

    ShadowMap();
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool ok() const { return ok_; }
    // Aims the light at `focus` (snapped to whole texels, so shadows do not shimmer as the
    // camera moves) and returns the light's view-projection.
    const glm::mat4& aim(glm::vec3 focus, glm::vec3 lightDirection);
    const glm::mat4& lightViewProjection() const { return viewProjection_; }
    // Binds the depth target, cleared, with its viewport.
    void begin() const;
    GLuint texture() const { return depth_; }

private:
    GLuint fbo_ = 0, depth_ = 0;
    glm::mat4 viewProjection_{1.f};
    bool ok_ = false;
};

}  // namespace engine::gfx
