#include "game/camera/worldText.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"

namespace {

// The first camera on an active object, depth first, as getInChildren<Camera> finds it, looking
// into the components only of objects that hold one (many texts start while a stack is big).
engine::Camera* firstCamera(const engine::Object& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (o.drawTags() & (1u << static_cast<unsigned>(engine::DrawTag::Camera)))
        for (const auto& c : o.components())
            if (c->drawTag() == engine::DrawTag::Camera)
                return static_cast<engine::Camera*>(c.get());
    for (const engine::Node* child : o.node().children())
        if (engine::Camera* c = firstCamera(child->object())) return c;
    return nullptr;
}

}  // namespace

void worldText::start() {
    for (engine::Object* root : engine::scene().roots())
        if (auto* c = firstCamera(*root)) {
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
    const glm::vec3 up =
        std::abs(f.y) > 0.9999f ? glm::vec3(0.f, 0.f, 1.f) : glm::vec3(0.f, 1.f, 0.f);
    node().setRotation(glm::quatLookAtLH(f, up));
}
