#pragma once
// Keeps a world label facing the camera from wherever the camera is.
#include "engine/data/Reflect.h"
#include "engine/look/Camera.h"

class worldText : public engine::Component {
    ENGINE_COMPONENT(worldText)
public:
    engine::Ref<engine::Camera> mc;  // the main camera, taken on the first frame

    void start() override;
    void update() override;
};
