/*
 * Hands leftRight to the hero when its body enters the zone and tells it when the body leaves; the
 * component keeps no record of its own.
 */
#include "game/track/wallZoneTrigger.h"

#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void wallZoneTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    if (hero* h = gameManager::Instance->_hero.get()) h->EnterWallTrigger(leftRight);
}

void wallZoneTrigger::onTriggerExit(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    if (hero* h = gameManager::Instance->_hero.get()) h->ExitWallTrigger();
}
