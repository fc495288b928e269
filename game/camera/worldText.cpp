#include "game/camera/worldText.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/app/World.h"

void worldText::start() {
    for (engine::Object* root : engine::scene().roots())
        if (auto* c = root->getInChildren<engine::Camera>()) {
            mc = c;
            return;
        }
}

void worldText::update() {
    if (!mc) return;
    const glm::vec3 d = node().position() - mc->node().position();
    if (glm::dot(d, d) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(d);
    // Forward is +z; away from the camera, so the text reads facing it.
    const glm::vec3 up = std::abs(f.y) > 0.9999f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
    node().setRotation(glm::quatLookAtLH(f, up));
}
