#include "game/track/eskalatorTrigger.h"

#include "game/flow/gameManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

// The hero rides as the escalator's child: the room for it is made with the escalator.
void eskalatorTrigger::awake() {
    node().reserveChildren(node().childCount() + 1);
}

void eskalatorTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h || h->myState == hero::State::escalator || h->alreadyEscalate) return;
    h->SetState(hero::State::escalator);
    playSound("escalator");
    // The hero rides as the escalator's child; its riding step settles it on the node's origin.
    h->node().setParent(&node(), true);
}
