#pragma once
// A perspective camera looking along its node's forward axis, with the light of what it sees: the
// sky behind the scene, the sun, the ambient light from above and below and the haze.
#include <glm/glm.hpp>

#include "engine/data/Color.h"
#include "engine/data/Reflect.h"

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
    static constexpr DrawTag kDrawTag = DrawTag::Camera;

public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    Color clearColor{0.19f, 0.30f, 0.47f, 1.f};  // the sky overhead
    // A colour with alpha 0 is worked out from the others: the horizon is the clear colour
    // lightened, the sky light a grey tinted by the horizon, the haze the horizon's colour.
    Color horizonColor{0.f, 0.f, 0.f, 0.f};
    Color sunColor{0.5f, 0.5f, 0.5f, 1.f};        // direct light on a face turned to the sun
    glm::vec3 sunDirection{-0.35f, -1.f, 0.45f};  // the way the light travels
    Color skyLight{0.f, 0.f, 0.f, 0.f};           // ambient on faces turned up
    Color groundLight{0.36f, 0.35f, 0.38f, 1.f};  // ambient on faces turned down
    Color fogColor{0.f, 0.f, 0.f, 0.f};
    float fogStart = 40.f;      // units from the camera before the haze begins
    float fogDensity = 0.012f;  // per unit past fogStart

    template <class R>
    static void reflect(R& r) {
        r.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("clearColor", &Camera::clearColor)
            .field("horizonColor", &Camera::horizonColor)
            .field("sunColor", &Camera::sunColor)
            .field("sunDirection", &Camera::sunDirection)
            .field("skyLight", &Camera::skyLight)
            .field("groundLight", &Camera::groundLight)
            .field("fogColor", &Camera::fogColor)
            .field("fogStart", &Camera::fogStart)
            .field("fogDensity", &Camera::fogDensity);
    }
};

}  // namespace engine
