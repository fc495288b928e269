#pragma once
// A perspective camera looking along its node's forward axis.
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
    Color clearColor{0.19f, 0.30f, 0.47f, 1.f};

    template <class R>
    static void reflect(R& r) {
        r.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("clearColor", &Camera::clearColor);
    }
};

}  // namespace engine
