/*
 * Moves a point along myPath at a steady speed and pulls the hero's node towards it each frame.
 * Entering starts the ride, update advances it while moveOnMe is set, and FinishRide hands the
 * hero back.
 */
#include "game/track/rampaTrigger.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/gameManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

void rampaTrigger::update() {
    if (!moveOnMe) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    // The ride ends on the frame after the one that carried the point past the path's end.
    if (distance > myPath.length()) {
        FinishRide();
        return;
    }
    const float dt = engine::time().deltaTime;
    distance += dt * pathMoveSpeed;
    engine::Node& n = h->node();
    // The hero closes a share of the gap and so trails the point: at dt 0.02 and a follow speed of
    // 10 it covers a fifth.
    n.setPosition(engine::lerp(n.position(), PathPoint(distance), dt * pathFollowSpeed));
}

void rampaTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h || h->myState == hero::State::escalator || h->alreadyEscalate) return;
    h->inRampa = true;
    h->SetState(hero::State::escalator);
    playSound("ramp");
    distance = 0.f;
    moveOnMe = true;
}

void rampaTrigger::FinishRide() {
    moveOnMe = false;
    hero* h = gameManager::Instance->_hero.get();
    engine::Node& n = h->node();
    const glm::vec3 p = n.position();
    // Only the height snaps to the path's end; x and z stay where the trailing hero has got to.
    n.setPosition({p.x, PathPoint(myPath.length()).y, p.z});
    h->inRampa = false;
    h->FinEscalator();
}

glm::vec3 rampaTrigger::PathPoint(float d) const {
    const glm::vec3 p = myPath.pointAt(d);
    return myPath.local ? node().transformPoint(p) : p;
}
