#include "game/finish/finishChoosePoint.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "game/camera/camParent.h"
#include "game/flow/gameManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"

namespace {

const glm::vec3 kWalkCamPos{0.f, 19.f, -5.f};
const glm::vec3 kWalkCamEul{36.f, 0.f, 0.f};
constexpr float kWalkCamTime = 1.f;

hero* theHero() {
    return gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
}

const char* nameOf(chooseFinishTapUI::Decision d) {
    return engine::EnumNames<chooseFinishTapUI::Decision>::names[static_cast<std::size_t>(d)];
}

}  // namespace

// The walk's path gets room for the longest branch when the fork is made: the decision copies
// one into it.
void finishChoosePoint::awake() {
    myPath.points.reserve(
        std::max({homePath.points.size(), barPath.points.size(), hospPath.points.size()}));
}

void finishChoosePoint::update() {
    if (!startMove) return;
    if (distance >= myPath.length()) {
        FinishMove();
        return;
    }
    distance += moveSpeed * engine::time().deltaTime;
    if (engine::Node* h = heroT.get()) {
        h->setPosition(PathPoint(distance));
        h->setRotation(PathRotation(distance));
    }
}

// A tap made before the hero reached the fork (the chooser may show first) is taken here.
void finishChoosePoint::HeroReady() {
    uiManager* ui = uiManager::Instance.get();
    chooseFinishTapUI* tap = ui ? ui->_chooseFinishTapUi.get() : nullptr;
    if (!tap) return;
    tap->OnChooseFinal.subscribe<finishChoosePoint, &finishChoosePoint::MakeDecision>(this);
    if (tap->undelivered) {
        tap->undelivered = false;
        MakeDecision(tap->myDecision);
    }
}

void finishChoosePoint::MakeDecision(chooseFinishTapUI::Decision decision) {
    engine::logInfo("MAKE DECISION {}", nameOf(decision));
    switch (decision) {
        case chooseFinishTapUI::Decision::home:
            myPath = homePath;
            myFS = homeFS;
            break;
        case chooseFinishTapUI::Decision::bar:
            myPath = barPath;
            myFS = barFS;
            break;
        case chooseFinishTapUI::Decision::hospital:
            myPath = hospPath;
            myFS = hospFS;
            break;
    }
    // Only the bar finish is prepared at the finish line; a branch with its own finish needs it
    // too.
    if (finishShooting* fs = myFS.get(); fs && !fs->initDone) fs->Init();
    hero* h = theHero();
    if (camParent* cam = hero::cam()) {
        cam->followPosition = false;
        cam->followRotation = false;
        if (h) cam->node().setParent(&h->node(), true);
        cam->MoveLocalCam(kWalkCamPos, kWalkCamEul, kWalkCamTime);
    }
    heroT = h ? &h->node() : nullptr;
    if (fastSkip) {
        FinishMove();
    } else {
        startMove = true;
        distance = 0.f;
    }
    engine::logInfo("FIN DECISION {}", startMove ? "True" : "False");
}

void finishChoosePoint::FinishMove() {
    engine::logInfo("FINISH CHOOSE MOVE");
    startMove = false;
    if (hero* h = theHero()) h->SetState(hero::State::shooterNew);
}

void finishChoosePoint::InitShooting() {
    if (barFS) barFS->Init();
}

glm::vec3 finishChoosePoint::PathPoint(float d) const {
    const glm::vec3 p = myPath.pointAt(d);
    return myPath.local ? node().transformPoint(p) : p;
}

glm::quat finishChoosePoint::PathRotation(float d) const {
    const glm::quat r = myPath.rotationAt(d);
    return myPath.local ? node().rotation() * r : r;
}
