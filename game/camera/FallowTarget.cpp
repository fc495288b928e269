#include "game/camera/FallowTarget.h"

#include "engine/scene/Object.h"

void FallowTarget::update() {
    if (target) node().setPosition(target->position());
}
