/*
 * Handles the whole hit in one callback: sound, banknotes, effect, then destruction. Destroying
 * comes last because the effect still takes its position from this node.
 */
#include "game/track/obstacleTrigger.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void obstacleTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    const int n = h->count();
    engine::logInfo("GET HERO IN OBSTACLE count {} all {}", reduceCount, n);
    playSound("cut", &object());
    // The arguments are a start and a length counted from the bottom of the stack: with 20
    // banknotes and a reduceCount of 5, the range starts at 15.
    h->DeleteRangeBanknots(n - reduceCount, reduceCount, fakeText);
    const auto& settings = levelManager::Instance->_gameplaySettingsSo;
    if (settings->buff2EffectPrefab)
        settings->buff2EffectPrefab.take(node().position(), glm::quat(1, 0, 0, 0));
    // The obstacle is the trigger's parent; a trigger placed on its own breaks itself.
    engine::Object* obstacle = object().parent();
    engine::scene().destroy(obstacle ? *obstacle : object());
}
