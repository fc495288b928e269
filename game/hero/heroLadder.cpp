// The ladder climb: the hero moves along the ladder path and the stack is spent as rungs, two
// banknotes a rung, laid under the hero as it goes.
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/soundManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"

namespace {

constexpr float kClimbSpeed = 40.f;
constexpr float kRungSpacing = 0.5f;
constexpr float kRungHalfWidth = 1.f;
constexpr int kRungCost = 2;

void spawnRung(const engine::Prefab& note, const glm::vec3& p, const glm::quat& r) {
    if (!note) return;
    engine::Object& o = note.take(p, r);
    if (engine::Node* model = o.node().child(0)) model->setLocalEuler(glm::vec3(0.f));
}

}  // namespace

void hero::LadderStep() {
    // A path shorter than the stack can build ends the climb too, or the hero would hang there.
    if (ladderDistance >= ladderPath.length()) {
        SetState(State::finish);
        return;
    }
    const float d = kClimbSpeed * engine::time().deltaTime;
    ladderDistance += d;
    ladderSpawn += d;
    const glm::vec3 p = ladderPath.pointAt(ladderDistance);
    const glm::quat r = ladderPath.rotationAt(ladderDistance);
    if (ladderSpawn > kRungSpacing) {
        ladderSpawn = 0.f;
        SpendBanknotToLadder(p, r);
    }
    node().setPosition(p);
}

void hero::SpendBanknotToLadder(glm::vec3 p, glm::quat r) {
    const engine::Prefab& note = settings().banknotPrefab;
    spawnRung(note, {p.x - kRungHalfWidth, p.y, p.z}, r);
    spawnRung(note, {p.x + kRungHalfWidth, p.y, p.z}, r);
    // The rung is paid from the last filled storage container, else from the main stack.
    std::vector<engine::Ref<banknot>>* list = nullptr;
    for (auto it = banknotsContainers.rbegin(); it != banknotsContainers.rend() && !list; ++it)
        if (!it->mySecondBanknots.empty()) list = &it->mySecondBanknots;
    if (!list && !myBanknots.empty()) list = &myBanknots;
    if (!list) {
        SetState(State::finish);  // out of money: the hero coasts on and comes to a stop
        return;
    }
    playSound("rung");
    for (int k = 0; k < kRungCost && !list->empty(); ++k) {
        if (banknot* b = list->back().get()) engine::scene().destroy(b->object());
        list->pop_back();
    }
}
