#include "game/track/currencyChangeTrigger.h"

#include "engine/core/Log.h"
#include "game/flow/gameManager.h"
#include "game/flow/hapticManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void currencyChangeTrigger::onTriggerEnter(engine::Object& other) {
    jumpGate = false;
    if (!collisionLayers::isHeroBody(other)) return;
    engine::logInfo("CC TR");
    hero* h = gameManager::Instance->_hero.get();
    if (!h || h->myMoneyState == myMoneyType) return;
    h->SetMoneyState(levelManager::Instance->GetMoneyPackage(myMoneyType), false, landPoint.get());
    if (hapticManager::Instance) hapticManager::Instance->LightHaptic();
    playSound("currency", &object());
}
