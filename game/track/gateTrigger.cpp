#include "game/track/gateTrigger.h"

#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void gateTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h || alreadyActive) return;
    if (myHeght > hero::settings().banknotHeight * static_cast<float>(h->count())) return;
    if (myAnim) myAnim->setInteger("animInt", 1);
    alreadyActive = true;
    levelManager::Instance->finishMult = myMult;
}

void gateTrigger::onTriggerExit(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (h && myMult > 1.f && alreadyActive) {
        playSound("finishGate", &object());
        h->MultyplyStack(myMult);
    }
}
