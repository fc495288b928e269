#include "game/finish/chooseFinishTrigger.h"

#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/camera/camParent.h"
#include "game/finish/finishChoosePoint.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

namespace {
constexpr float kCamTime = 1.f;
constexpr float kMoveTime = 0.5f;
}  // namespace

void chooseFinishTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (!h || activated) return;
    if (h->myState == hero::State::chooseFinish || h->myState == hero::State::finish) return;
    // With a pile stack the entry may already decide, and with fastSkip start the shooting.
    h->SetState(hero::State::chooseFinish);
    activated = true;
    finishChoosePoint* point = fcp.get();
    camParent* cam = hero::cam();
    if (point && !point->skipChoose && cam) {
        const gameplaySettingsSO& s = hero::settings();
        cam->MoveLocalCam(s.chooseFinCamPos, s.chooseFinCamEul, kCamTime);
    }
    if (point && point->cpTr)
        engine::tweens().move(h->object(), point->cpTr->position(), kMoveTime).onComplete([this] {
            FinMoveHero();
        });
    if (cam) cam->smoothFollow = true;
}

void chooseFinishTrigger::FinMoveHero() {
    if (fcp && !fcp->skipChoose) fcp->HeroReady();
}

void chooseFinishTrigger::reflect(engine::Reflector<chooseFinishTrigger>& r) {
    r.field("fcp", &chooseFinishTrigger::fcp)
        .field("activated", &chooseFinishTrigger::activated)
        .op("FinMoveHero", &chooseFinishTrigger::FinMoveHero);
}
