#include "game/track/arkaTrigger.h"

#include "game/track/collisionLayers.h"

void arkaTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    if (_arkaMain) _arkaMain->GetPlayerInTrigger();
}
