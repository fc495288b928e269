// The hero's side of the shooting range and the shooting finish: walking to the gun, handing the
// hand over to it and loading the stack as ammunition.
#include "engine/core/Math.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/camera/camParent.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishShooting.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/levelManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"
#include "game/hero/heroHand.h"

namespace {

// The walk and the hand's flight start together, so the walk ends first: loading begins at 1 s and
// the hand arrives at 1.4 s, while the banknotes are still going.
constexpr float kWalkToGunTime = 1.f;
constexpr float kHandToGunTime = 1.4f;
constexpr float kLoadTime = 1.f;
constexpr float kPileLoadTime = 1.5f;
// Shorter than the pile's load time, so the camera changes at 1 s while the stacks are still
// sinking until 1.5 s; the hand then needs 0.9 s more and arrives at 1.9 s.
constexpr float kPileCamDelay = 1.f;
constexpr float kPileHandTime = 0.9f;
constexpr int kHoldGun = 2;
const glm::vec3 kAboveGun{0.f, 1.5f, 0.f};

levelPrefab* level() {
    return levelManager::Instance ? levelManager::Instance->_levelPrefab.get() : nullptr;
}

// Looked up afresh by each step, since the steps run from tween callbacks; null when the level or
// its range is absent.
finishShootingRange* range() {
    levelPrefab* lp = level();
    return lp ? lp->_finishShootingRange.get() : nullptr;
}

// The shooting finish of the branch chosen at the fork.
finishShooting* chosenFinish() {
    // Each link may be null, and one missing link makes the whole result null, so callers test
    // only the final pointer.
    levelPrefab* lp = level();
    branchFinish* bf = lp ? lp->_branchFinish.get() : nullptr;
    finishChoosePoint* fcp = bf ? bf->_finishChoosePoint.get() : nullptr;
    return fcp ? fcp->myFS.get() : nullptr;
}

void showSight() {
    if (uiManager* ui = uiManager::Instance.get())
        if (engine::Object* s = ui->sightObj.get()) s->setActive(true);
}

// Banknote i of n goes after (n - i) / n seconds of `time`: the top first, the bottom last.
void destroyTopFirst(std::vector<engine::Ref<banknot>>& list, float time) {
    // With n = 4 and time = 1, banknote 3 goes after 0.25 s and banknote 0 after 1 s. The loop
    // only schedules and erases no entry from the list; an empty list schedules nothing.
    const float n = static_cast<float>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (banknot* b = list[i].get())
            b->DelayDestroy(
                engine::lerp(0.f, time, engine::inverseLerp(n, 0.f, static_cast<float>(i))));
}

}  // namespace

// ---- Shooting range ---------------------------------------------------------------------------

void hero::MoveToLoadMoneyWeapon() {
    // Starts two independent chains: the hand's flight ends in FinHandMove, the hero's walk in
    // LoadMoneyWeapon. Each is skipped if its target point is missing.
    finishShootingRange* fr = range();
    if (!fr) return;
    if (myHand && fr->handPoint) {
        engine::Object& hand = myHand->object();
        const engine::Node& point = fr->handPoint->node();
        // Detached with its world pose kept, so the hero's own walk doesn't carry the hand off its
        // path to the gun.
        hand.node().setParent(nullptr, true);
        engine::tweens().move(hand, point.position(), kHandToGunTime);
        // Move and turn last equally long, so the callback hangs on the turn alone and runs once
        // for both.
        engine::tweens().rotate(hand, point.euler(), kHandToGunTime).onComplete([this] {
            FinHandMove();
        });
    }
    if (fr->weaponObj)
        engine::tweens()
            .move(object(), fr->weaponObj->node().position() + kAboveGun, kWalkToGunTime)
            .onComplete([this] { LoadMoneyWeapon(); });
}

void hero::FinHandMove() {
    if (myHandAnim) myHandAnim->setInteger("animInt", kHoldGun);
    finishShootingRange* fr = range();
    // Keeping the world pose leaves the hand where the flight ended, and from here it follows the
    // weapon.
    if (myHand && fr && fr->weaponObj) myHand->node().setParent(&fr->weaponObj->node(), true);
    showSight();
}

void hero::LoadMoneyWeapon() {
    finishShootingRange* fr = range();
    if (!fr) return;
    camParent* c = cam();
    if (c && !c->inFps) c->ChangeToFPS(fr->camParent.get());
    destroyTopFirst(myBanknots, kLoadTime);
    // The armour rises over the same time as the banknotes vanish, so the two read as one
    // transfer.
    fr->SmoothArmorIncrease(kLoadTime, count());
}

// ---- Shooting finish of a branch --------------------------------------------------------------

void hero::MoveToLoadMoneyWeaponNew() {
    // A pile hero doesn't walk to the gun; that route has its own load and timing.
    if (pile) {
        LoadMoneyWeaponPile();
        return;
    }
    finishShooting* fs = chosenFinish();
    if (!fs) return;
    if (fs->weaponObj)
        engine::tweens()
            .move(object(), fs->weaponObj->node().position() + kAboveGun, kWalkToGunTime)
            .onComplete([this] { LoadMoneyWeaponNew(); });
    if (myHand && fs->handPoint) {
        engine::Object& hand = myHand->object();
        const engine::Node& point = fs->handPoint->node();
        hand.node().setParent(nullptr, true);
        engine::tweens().move(hand, point.position(), kHandToGunTime);
        engine::tweens().rotate(hand, point.euler(), kHandToGunTime).onComplete([this] {
            FinHandMoveNew();
        });
    }
}

// Runs when the walk ends, usually before the hand has arrived; the finish is looked up again and
// nothing is loaded without it.
void hero::LoadMoneyWeaponNew() {
    finishShooting* fs = chosenFinish();
    if (!fs) return;
    camParent* c = cam();
    if (c && !c->inFps) c->ChangeToFPS(fs->camParent.get());
    destroyTopFirst(myBanknots, kLoadTime);
    fs->SmoothArmorIncrease(kLoadTime, count());
}

// The hero stays where it is: every stack, storage included, sinks into a money fountain.
void hero::LoadMoneyWeaponPile() {
    // Every list is timed on its own over the full load time, so tall and short stacks finish
    // together. The ammunition is the sum: 120 stored and 80 in the main stack load 200.
    int stored = 0;
    for (auto& c : banknotsContainers) {
        destroyTopFirst(c.mySecondBanknots, kPileLoadTime);
        stored += static_cast<int>(c.mySecondBanknots.size());
    }
    const int n = count();
    destroyTopFirst(myBanknots, kPileLoadTime);
    // The fountain starts at the height of the main stack alone, n banknotes high, and sinks to
    // the hero's base as the stack does.
    startRoutine(ActivateEffectWithLerpPosition(
        kPileLoadTime, moneyFontanObj,
        glm::vec3(0.f, settings().banknotHeight * static_cast<float>(n), 0.f), glm::vec3(0.f)));
    if (finishShooting* fs = chosenFinish()) fs->SmoothArmorIncrease(kPileLoadTime, stored + n);
    engine::tweens().delayedCall(
        kPileCamDelay, [this] { CamDelayFPS(); }, true, &object());
}

// The pile route's hand flight, started once the camera delay is over; it joins the walking route
// again at FinHandMoveNew.
void hero::CamDelayFPS() {
    finishShooting* fs = chosenFinish();
    if (!fs) return;
    camParent* c = cam();
    if (c && !c->inFps) c->ChangeToFPS(fs->camParent.get());
    if (!myHand || !fs->handPoint) return;
    engine::Object& hand = myHand->object();
    const engine::Node& point = fs->handPoint->node();
    hand.node().setParent(nullptr, true);
    // Scaled after the detach, when the local scale is the world scale. It multiplies the current
    // value, so each call halves the hand again.
    hand.node().setLocalScale(hand.node().localScale() * 0.5f);
    engine::tweens().move(hand, point.position(), kPileHandTime);
    engine::tweens().rotate(hand, point.euler(), kPileHandTime).onComplete([this] {
        FinHandMoveNew();
    });
}

// The common end of both routes, walking and pile: the grip pose, the hand fixed to the weapon,
// then the sight.
void hero::FinHandMoveNew() {
    if (myHandAnim) myHandAnim->setInteger("animInt", kHoldGun);
    finishShooting* fs = chosenFinish();
    if (myHand && fs && fs->weaponObj) myHand->node().setParent(&fs->weaponObj->node(), true);
    showSight();
}
