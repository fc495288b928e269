#include "game/track/escalatorExitTrigger.h"

#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void escalatorExitTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h || h->myState != hero::State::escalator) return;
    exitPoint = node().child(0);
    engine::Node& n = h->node();
    n.setParent(nullptr, true);
    // Without an exit point the hero is let go at its current height rather than lost.
    if (exitPoint) {
        const glm::vec3 p = n.position();
        n.setPosition({p.x, exitPoint->position().y, p.z});
    }
    h->FinEscalator();
}
