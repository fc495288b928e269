#include "game/track/handTrigger.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/flow/gameManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void handTrigger::update() {
    if (!_parent) return;
    const float height =
        (node().position().y - _parent->position().y) / hero::settings().banknotHeight;
    myHeightStart = std::max(0, engine::roundToInt(height) - myHeightCount / 2);
}

void handTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h || myHeightCount >= h->count() || h->alreadyInCut) return;
    if (myAnim) myAnim->setInteger("animInt", 1);
    engine::logInfo("{} HAND TRIGGER start {} count {}", object().name(), myHeightStart,
                    myHeightCount);
    playSound("hand", &object());
    h->CutRangeStack(myHeightStart, myHeightCount);
}
