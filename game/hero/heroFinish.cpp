// The hero's side of the shop finish: the walk from stand to stand, paying at each, and the
// coast to a stop once everything planned is bought.
#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/finish/finishShop.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelPrefab.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"

namespace {
constexpr float kFinishSpeed = 20.f;
constexpr float kStandOvershoot = 1.f;
constexpr float kStopRate = 2.f;
constexpr float kSlowDownTime = 2.f;
constexpr float kNextStandDelay = 2.f;
constexpr float kStep = 0.3f;
constexpr float kSpendTime = 1.5f;
constexpr float kGatherTime = 0.5f;  // the fly trail folding back into a stack
constexpr float kLandRate = 6.f;

finishShop* levelShop() {
    const levelPrefab* level =
        levelManager::Instance ? levelManager::Instance->_levelPrefab.get() : nullptr;
    return level ? level->_finishShop.get() : nullptr;
}
}  // namespace

void hero::EnterFinishMove() {
    _fs = levelShop();
    if (_fs && _fs->availableArrNumb < static_cast<int>(_fs->availableGifts.size())) {
        const ShopItemSerialize& gift = _fs->availableGifts[_fs->availableArrNumb];
        if (gift.standObj) finishZPos = gift.standObj->node().position().z + kStandOvershoot;
    }
    finSpeed = kFinishSpeed;
    finishMoveTimer = 0.f;
    inWin = false;
}

void hero::FinishMoveStep() {
    LandingStep();
    if (engine::input().pointerDown()) {
        RushShop();
        return;
    }
    const float dt = engine::time().deltaTime;
    if (node().position().z >= finishZPos) {
        finSpeed = engine::lerp(finSpeed, 0.f, kStopRate * dt);
        if (!inWin) {
            inWin = true;
            nextStandCall = engine::tweens().delayedCall(
                kNextStandDelay, [this] { DelayCheckForStopFinish(); }, true, &object());
            if (_fs && _fs->availableArrNumb < static_cast<int>(_fs->availableGifts.size())) {
                ShopItemSerialize& gift = _fs->availableGifts[_fs->availableArrNumb];
                _fs->ActivateGift(gift, gift.allItemsArrNumb);
                SpendMoneyOnFinish(finishShop::PriceOf(gift));
            }
        }
    }
    const glm::vec3 p = node().position();
    nextPos = p + glm::vec3(0.f, 0.f, kStep);
    node().setPosition(engine::lerp(p, nextPos, engine::clamp01(finSpeed * dt)));
}

void hero::FinishStep() {
    LandingStep();
    const float dt = engine::time().deltaTime;
    finishMoveTimer += dt;
    const float speed =
        engine::lerp(kFinishSpeed, 0.f, engine::inverseLerp(0.f, kSlowDownTime, finishMoveTimer));
    const glm::vec3 p = node().position();
    nextPos = p + glm::vec3(0.f, 0.f, kStep);
    node().setPosition(engine::lerp(p, nextPos, engine::clamp01(speed * dt)));
}

// The fly zone lays the stack out flat behind the hero, and nothing else ends a flight but the
// finish: the stack folds back up into its slots and the hero comes down to walk the shop.
void hero::LandFromFly() {
    landing = true;
    const float h = settings().banknotHeight;
    for (auto& r : myBanknots)
        if (banknot* b = r.get())
            engine::tweens()
                .moveLocal(b->object(), {0.f, h * static_cast<float>(b->myStackNumb), 0.f},
                           kGatherTime)
                .setEase(engine::Ease::OutQuad);
}

void hero::LandingStep() {
    if (!landing) return;
    glm::vec3 p = node().position();
    p.y = engine::lerp(p.y, flyGroundY, engine::time().deltaTime * kLandRate);
    node().setPosition(p);
}

// The player who has seen enough taps: every gift still planned opens now, its price leaves the
// stack, and the hero coasts to the win as after the last stand.
void hero::RushShop() {
    _fs = levelShop();
    nextStandCall.kill();
    if (_fs) {
        const int planned = static_cast<int>(_fs->availableGifts.size());
        for (int i = _fs->availableArrNumb + (inWin ? 1 : 0); i < planned; ++i) {
            ShopItemSerialize& gift = _fs->availableGifts[static_cast<std::size_t>(i)];
            _fs->ActivateGift(gift, gift.allItemsArrNumb);
            SpendMoneyOnFinish(finishShop::PriceOf(gift));
        }
        if (planned > 0) _fs->availableArrNumb = planned - 1;
    }
    engine::logInfo("SHOP RUSH");
    finishMoveTimer = kSlowDownTime / 2.f;
    SetState(State::finish);
}

void hero::DelayCheckForStopFinish() {
    _fs = levelShop();
    if (!_fs) {
        SetState(State::finish);
        return;
    }
    engine::logInfo("DELAY CHECK STOP FINISH arrNumb {} count {}", _fs->availableArrNumb,
                    _fs->availableGifts.size());
    if (_fs->availableArrNumb + 1 < static_cast<int>(_fs->availableGifts.size())) {
        ++_fs->availableArrNumb;
        SetState(State::finishMove);
    } else {
        SetState(State::finish);
    }
}

// The price leaves the top of the stack at once; the banknotes vanish over 1.5 s, top first,
// while the money fountain sinks from the old top to the new one.
void hero::SpendMoneyOnFinish(int count) {
    const int n = this->count();
    const float nf = static_cast<float>(n);
    for (int i = std::max(0, n - count); i < n; ++i)
        if (banknot* b = myBanknots[i].get())
            b->DelayDestroy(engine::lerp(
                0.f, kSpendTime,
                engine::inverseLerp(nf, nf - static_cast<float>(count), static_cast<float>(i))));
    if (n < count)
        myBanknots.clear();
    else
        myBanknots.erase(myBanknots.end() - count, myBanknots.end());
    if (moneyFontanObj)
        if (auto* particles = moneyFontanObj->getInChildren<engine::ParticleEmitter>(true))
            particles->material =
                levelManager::Instance->GetMoneyPackage(myMoneyState).particleMaterial;
    startRoutine(
        ActivateEffectWithLerpPosition(kSpendTime, moneyFontanObj, slot(n), slot(this->count())));
}

bool hero::atTheFinish() const {
    switch (myState) {
        case State::finish:
        case State::finishMove:
        case State::shooter:
        case State::chooseFinish:
        case State::shooterNew:
        case State::ladder:
            return true;
        default:
            return inGates;
    }
}
