// Currency change, shredder and country zones, and the effect routines shown at the stack top.
#include "engine/app/World.h"
#include "engine/core/Math.h"
#include "game/hero/hero.h"

// Placeholder bodies until the currency change, shredder and zones are built.
void hero::SetMoneyState(const MoneySerialize& _ms, bool, engine::Node*) {
    myMoneySerialize = _ms;
    myMoneyState = _ms.myMoneyType;
    cashMat = _ms.cashMaterial;
}
void hero::ChangeVisualCurrency(const engine::MaterialRef&) {}
void hero::ShredderIn() {}
void hero::ShredderOut() {}
void hero::CountryZoneIn(gameplaySettingsSO::MoneyType) {}
void hero::CountryZoneOut() {}
void hero::ShredderTick() {}
void hero::CountryZoneTick() {}

// ---- Effect routines --------------------------------------------------------------------------

engine::Routine hero::ActivateExplosionParticle(float _time) {
    engine::Ref<engine::Object> fx = explosionParticleObj;
    if (!fx) co_return;
    fx->setActive(false);  // restarts the effect
    fx->setActive(true);
    co_await engine::seconds(_time);
    if (fx) fx->setActive(false);
}

engine::Routine hero::ActivateEffectWithPosition(float _time, engine::Ref<engine::Object> _effect) {
    if (!_effect) co_return;
    _effect->setActive(false);
    _effect->node().setLocalPosition(slot(count()));  // the stack top as counted now
    _effect->setActive(true);
    co_await engine::seconds(_time);
    if (_effect) _effect->setActive(false);
}

engine::Routine hero::ActivateEffectWithLerpPosition(float _time, engine::Ref<engine::Object> _effect,
                                                     glm::vec3 startPos, glm::vec3 endPos) {
    if (!_effect) co_return;
    _effect->setActive(false);
    _effect->setActive(true);
    float timer = 0.f;
    while (timer < _time) {
        timer += engine::time().deltaTime;
        if (!_effect) co_return;
        _effect->node().setLocalPosition(engine::lerp(startPos, endPos, engine::clamp01(timer / _time)));
        co_await engine::nextFrame();
    }
    if (_effect) _effect->setActive(false);
    // The hand-over to the range's first-person view comes with the shooting range.
}
