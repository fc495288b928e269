#include "game/finish/finishTrigger.h"

#include "engine/core/Math.h"
#include "game/camera/camParent.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishShop.h"
#include "game/flow/gameManager.h"
#include "game/flow/hapticManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

namespace {
constexpr float kCamMoveTime = 2.f;
constexpr float kCamInCount = 100.f;
}  // namespace

void finishTrigger::onTriggerEnter(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (!h) return;
    if (confetiObj && !confetiObj->activeSelf()) confetiObj->setActive(true);
    if (!h->inGates) h->GetInGate();
    if (hapticManager* hm = hapticManager::Instance.get()) hm->LightHaptic();
    playSound("finishLine");
    if (soundManager* s = soundManager::Instance.get()) s->MusicFinale();
    PrepareBarFinish();
}

// The bar branch's shooting finish is prepared as the hero crosses the line.
void finishTrigger::PrepareBarFinish() {
    const levelPrefab* level = levelManager::Instance->_levelPrefab.get();
    const branchFinish* branches = level ? level->_branchFinish.get() : nullptr;
    if (!branches || !branches->_finishChoosePoint) return;
    if (finishShooting* bar = branches->_finishChoosePoint->barFS.get()) bar->Init();
}

void finishTrigger::onTriggerExit(engine::Object& other) {
    if (!collisionLayers::isHeroBody(other)) return;
    if (_finishType == levelPrefab::FinishType::shop)
        StartShop();
    else if (_finishType == levelPrefab::FinishType::fps)
        StartShootingRange();
}

void finishTrigger::StartShop() {
    hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    const levelPrefab* level = levelManager::Instance->_levelPrefab.get();
    finishShop* shop = level ? level->_finishShop.get() : nullptr;
    if (!h) return;
    const bool anyGift = shop && shop->GetAnyGift();
    h->SetState(anyGift ? hero::State::finishMove : hero::State::finish);
    // The finish view widens with the stack that is left to spend.
    const gameplaySettingsSO& s = hero::settings();
    const float t =
        engine::inverseLerp(kCamInCount, s.stackCountFinishZoomOut, static_cast<float>(h->count()));
    if (camParent* cam = hero::cam())
        cam->MoveLocalCam(engine::lerp(s.finishCamPosIn, s.finishCamPosOut, t),
                          engine::lerp(s.finishCamEulIn, s.finishCamEulOut, t), kCamMoveTime);
}

void finishTrigger::StartShootingRange() {
    hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (!h) return;
    levelManager::Instance->finishBanknotsCount = h->count();
    if (h->myState != hero::State::shooter) h->SetState(hero::State::shooter);
}
