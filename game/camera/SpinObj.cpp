#include "game/camera/SpinObj.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneContext.h"

void SpinObj::update() {
    if (!engine::input().keyHeld("R")) return;
    rotation = rotationSpeed * engine::time().deltaTime;
    if (rotationleft > 0.f) {
        rotationleft -= rotation;
    } else {
        rotation = rotationleft;  // takes back the overshoot of the frame before
        rotationleft = 0.f;
    }
    const glm::quat turn = glm::angleAxis(glm::radians(rotation), glm::vec3(0.f, 1.f, 0.f));
    node().setLocalRotation(node().localRotation() * turn);
}
