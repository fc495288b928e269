#include "game/track/stepTrigger.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/flow/gameManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

namespace {
// Past the finish state's two-second slow-down: the hero stops at once.
constexpr float kStopAtOnce = 10.f;
}  // namespace

void stepTrigger::start() {
    // The hero's ladder path gets the room this ladder's path needs before play.
    if (myStepType == StepType::ladder) {
        if (hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr)
            if (h->ladderPath.points.capacity() < myPath.points.size())
                h->ladderPath.points.reserve(myPath.points.size());
        return;
    }
    _parent = node().parent();
    if (!_model || !_parent) return;
    myHeightCount = engine::roundToInt(2.f * (_model->position().y - _parent->position().y) /
                                       hero::settings().banknotHeight);
}

void stepTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    if (myStepType == StepType::cut)
        CutStep();
    else
        StartLadder();
}

void stepTrigger::CutStep() {
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    const int n = h->count();
    if (n > myHeightCount && !alreadyCut) {
        const std::string& name = _parent ? _parent->object().name() : object().name();
        engine::logInfo("{} Step Cut Trigger hero {} trig {}", name, n, myHeightCount);
        alreadyCut = true;
        if (!h->alreadyInCut) playSound("step", &object());
        h->CutStepStack(myHeightCount);
        return;
    }
    h->finishMoveTimer = kStopAtOnce;
    h->SetState(hero::State::finish);
}

void stepTrigger::StartLadder() {
    if (alreadyCut) return;
    hero* h = gameManager::Instance->_hero.get();
    if (!h) return;
    alreadyCut = true;
    WorldPath(h->ladderPath);
    h->SetState(hero::State::ladder);
}

// The hero climbs in the world; a path authored in the step's own space is handed over in it.
void stepTrigger::WorldPath(engine::TrackPath& out) const {
    out.points = myPath.points;
    out.local = false;
    if (myPath.local)
        for (glm::vec3& p : out.points) p = node().transformPoint(p);
}
