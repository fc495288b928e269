/*
 * Reports the hero's entry and exit to the hero itself. The inShredder checks keep the calls
 * paired, so a repeated enter or exit event does not start or stop the shredding twice.
 */
#include "game/track/shredder.h"

#include "engine/core/Log.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void shredder::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    engine::logInfo("Get Hero In Shredder");
    hero* h = gameManager::Instance->_hero.get();
    if (h && !h->inShredder) h->ShredderIn();
}

void shredder::onTriggerExit(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    engine::logInfo("Get Hero Out Of Shredder");
    hero* h = gameManager::Instance->_hero.get();
    if (h && h->inShredder) h->ShredderOut();
}
