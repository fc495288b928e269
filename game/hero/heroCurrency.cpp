// The hero's currency: the flip of the whole stack to a new currency, the shredder and country
// zone ticks, and the effects shown at the stack top.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "game/camera/camParent.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/hapticManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/flow/soundManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"

namespace {
constexpr float kFlipStagger = 0.001f;
constexpr float kFlipTime = 1.f;
constexpr float kShredderPulse = 0.3f;
}  // namespace

void hero::SetMoneyState(const MoneySerialize& _ms, bool /*_jump*/, engine::Node* /*_landPoint*/) {
    myMoneySerialize = _ms;
    myMoneyState = _ms.myMoneyType;
    ChangeVisualCurrency(_ms.cashMaterial);
    cashMat = _ms.cashMaterial;
}

// Every banknote hops to its mirrored slot; the list is reversed now so that it is bottom first
// again once they have all landed.
void hero::ChangeVisualCurrency(const engine::MaterialRef& _mat) {
    inCarusel = true;
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (banknot* b = myBanknots[n - 1 - i].get())
            b->MakeCurrencyVisualChange(_mat, static_cast<float>(i) * kFlipStagger, kFlipTime);
    std::reverse(myBanknots.begin(), myBanknots.end());
}

void hero::ShredderIn() {
    shrTimer = 0.f;
    inShredder = true;
    if (paperParticleObj) paperParticleObj->setActive(true);
    if (hapticManager* hm = hapticManager::Instance.get()) hm->ActivateLongHaptic(kShredderPulse);
    if (soundManager* s = soundManager::Instance.get()) s->ShredderLoop(true);
}

void hero::ShredderOut() {
    inShredder = false;
    if (paperParticleObj) paperParticleObj->setActive(false);
    if (hapticManager* hm = hapticManager::Instance.get()) hm->DisactivateLongHaptic();
    if (soundManager* s = soundManager::Instance.get()) s->ShredderLoop(false);
}

void hero::CountryZoneIn(gameplaySettingsSO::MoneyType _moneyType) {
    inCountryZone = true;
    countryTimer = 0.f;
    zoneMoneyType = _moneyType;
    if (forceFieldObj) forceFieldObj->setActive(true);
}

void hero::CountryZoneOut() {
    inCountryZone = false;
    if (forceFieldObj) forceFieldObj->setActive(false);
}

void hero::ShredderTick() {
    shrTimer += engine::time().deltaTime;
    if (shrTimer > shradderDelay) {
        shrTimer = 0.f;
        DestroyBanknot();
    }
}

// The currency is compared every frame, so a change inside the zone switches at once between
// gaining and losing without resetting the timer.
void hero::CountryZoneTick() {
    if (forceFieldObj) forceFieldObj->node().setLocalPosition(slot(count()));
    countryTimer += engine::time().deltaTime;
    if (myMoneyState == zoneMoneyType) {
        if (countryTimer > zoneInDelay) {
            AddBanknot();
            countryTimer = 0.f;
        }
    } else if (countryTimer > zoneOutDelay) {
        DestroyBanknot();
        countryTimer = 0.f;
    }
}

engine::Routine hero::ActivateExplosionParticle(float _time) {
    if (!explosionParticleObj) co_return;
    explosionParticleObj->setActive(false);
    explosionParticleObj->setActive(true);
    co_await engine::seconds(_time);
    if (explosionParticleObj) explosionParticleObj->setActive(false);
}

engine::Routine hero::ActivateEffectWithPosition(float _time, engine::Ref<engine::Object> _effect) {
    if (!_effect) co_return;
    _effect->setActive(false);
    _effect->node().setLocalPosition(slot(count()));
    _effect->setActive(true);
    co_await engine::seconds(_time);
    if (_effect) _effect->setActive(false);
}

engine::Routine hero::ActivateEffectWithLerpPosition(float _time,
                                                     engine::Ref<engine::Object> _effect,
                                                     glm::vec3 startPos, glm::vec3 endPos) {
    if (!_effect) co_return;
    _effect->setActive(false);
    _effect->setActive(true);
    float timer = 0.f;
    while (timer < _time) {
        timer += engine::time().deltaTime;
        if (!_effect) co_return;
        _effect->node().setLocalPosition(
            engine::lerp(startPos, endPos, engine::clamp01(timer / _time)));
        co_await engine::nextFrame();
    }
    if (_effect) _effect->setActive(false);
    // The money has gone into the gun: the camera may now fly to the shooting range.
    camParent* c = cam();
    if (myState != State::shooter || !c || !c->followPosition) co_return;
    const levelPrefab* level =
        levelManager::Instance ? levelManager::Instance->_levelPrefab.get() : nullptr;
    if (level && level->_finishShootingRange)
        c->ChangeToFPS(level->_finishShootingRange->camParent.get());
}
