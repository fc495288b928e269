#include "game/camera/lossFeedback.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "game/camera/camParent.h"
#include "game/camera/numberPrefab.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"

namespace {

// The floating numbers on the active part of the hero's tree stop where they are; walked in
// place, so the loss's frame gathers them into no list.
void StopNumbers(const engine::Object& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* n = dynamic_cast<numberPrefab*>(c.get())) n->move = false;
    for (const engine::Node* child : o.node().children()) StopNumbers(child->object());
}

}  // namespace

void lossFeedback::update() {
    if (played) return;
    const gameManager* gm = gameManager::Instance.get();
    hero* h = gm ? gm->_hero.get() : nullptr;
    if (!h || h->myState != hero::State::loose) return;
    played = true;
    StopNumbers(h->object());
    engine::Ref<engine::Object> camera;
    if (const camParent* rig = gm->_camParent.get())
        if (engine::Node* node = rig->node().child(0)) camera = &node->object();
    startRoutine(Play(camera));
}

// A shake that dies away (a fixed wobble, so runs stay the same from one play to the next) and a
// red flash that fades a little slower.
engine::Routine lossFeedback::Play(engine::Ref<engine::Object> camera) {
    const glm::vec3 rest = camera ? camera->node().localPosition() : glm::vec3(0.f);
    const float length = std::max(shakeTime, flashTime);
    for (float t = 0.f; t < length; t += engine::time().deltaTime) {
        if (camera && t < shakeTime) {
            const float k = shakeSize * (1.f - t / shakeTime);
            camera->node().setLocalPosition(
                rest + glm::vec3(std::sin(t * 71.f), std::sin(t * 53.f + 1.3f), 0.f) * k);
        } else if (camera) {
            camera->node().setLocalPosition(rest);
        }
        if (flashImage) flashImage->color.a = flashAlpha * (1.f - engine::clamp01(t / flashTime));
        co_await engine::nextFrame();
    }
    if (camera) camera->node().setLocalPosition(rest);
    if (flashImage) flashImage->color.a = 0.f;
}
