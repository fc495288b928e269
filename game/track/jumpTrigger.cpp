/*
 * Puts the hero into the fly state when its body enters; a hero already flying is left alone, so
 * the sound is not repeated.
 */
#include "game/track/jumpTrigger.h"

#include "game/flow/gameManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void jumpTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (h && h->myState != hero::State::fly) {
        h->SetState(hero::State::fly);
        playSound("fly");
    }
}
