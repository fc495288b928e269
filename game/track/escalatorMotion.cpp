#include "game/track/escalatorMotion.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"

void escalatorMotion::start() {
    origin_ = node().localPosition();
}

// It waits for its rider and stops once the rider has stepped off.
void escalatorMotion::update() {
    if (!Carrying()) return;
    distance += engine::time().deltaTime * speed;
    node().setLocalPosition(origin_ + myPath.pointAt(distance));
}

bool escalatorMotion::Carrying() const {
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    return h && h->node().parent() == &node();
}
