#include "game/camera/oneShot.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"

void oneShot::update() {
    timer += engine::time().deltaTime;
    if (timer > _delay) engine::scene().destroy(object());
}
