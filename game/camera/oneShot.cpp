#include "game/camera/oneShot.h"

#include "engine/app/World.h"

void oneShot::update() {
    timer += engine::time().deltaTime;
    if (timer > _delay) engine::scene().destroy(object());
}
