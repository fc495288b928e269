/*
 * Runs the gun side of a shooting finish, from taking control to the end. StartControl subscribes
 * the touch events; StartTouch records the angles that the drag is measured from, and the derived
 * finish's TouchUpdate aims with AimYaw and AimPitch and fires with Shoot. FinishSoot clears
 * underControl, stops the spray and hands the hero to its finish state. The loaded money lives in
 * myArmor, which SmoothTextChange fills and the derived finish spends.
 */
#include "game/finish/finishGunRig.h"

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/finish/finishDisplay.h"
#include "game/flow/gameManager.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"

namespace {

using namespace finishDisplay;

constexpr float kStraightenTime = 0.3f;

}  // namespace

// ---- Set-up -----------------------------------------------------------------------------------

// The hero's hand goes onto the gun when the shooting starts: the gun has room for it from the
// load.
void finishGunRig::awake() {
    if (weaponObj) weaponObj->node().reserveChildren(weaponObj->node().childCount() + 1);
}

// ---- Taking control ---------------------------------------------------------------------------

void finishGunRig::StartControl() {
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    if (moneyParticle && h && levelManager::Instance)
        moneyParticle->material =
            levelManager::Instance->GetMoneyPackage(h->myMoneyState).particleMaterial;
    // The inputManager must exist by now. Each call subscribes again, so control is meant to be
    // taken once per finish.
    inputManager& in = *inputManager::Instance;
    in.OnStartTouch.subscribe<finishGunRig, &finishGunRig::StartTouch>(this);
    in.OnShooterTouch.subscribe<finishGunRig, &finishGunRig::TouchUpdate>(this);
    in.OnStopTouch.subscribe<finishGunRig, &finishGunRig::StopTouch>(this);
    underControl = true;
    if (armorText) armorText->object().setActive(true);
}

// ---- Aiming -----------------------------------------------------------------------------------

void finishGunRig::StartTouch() {
    if (!underControl && !manner_.touchAfterEnd) return;
    // The angles at touch-down are the base for the whole drag, so a new touch continues from the
    // current aim instead of jumping.
    if (capsuleHero) startYEul = capsuleHero->euler().y;
    if (camParent) startXEul = camParent->localEuler().x;
    SetEmission(true);
}

void finishGunRig::StopTouch() {
    startYEul = 0.f;
    startXEul = 0.f;
    SetEmission(false);
}

void finishGunRig::AimYaw(glm::vec2 drag) {
    if (!capsuleHero) return;
    const float w = static_cast<float>(static_cast<int>(engine::input().screenSize().x) / 2);
    glm::vec3 e = capsuleHero->euler();
    // The angle comes from the total drag, not from a per-frame step. On a screen 1080 wide w is
    // 540; a drag of 270 gives 0.75, which is startYEul + 45.
    e.y = engine::lerp(startYEul - kYawRange, startYEul + kYawRange,
                       engine::inverseLerp(-w, w, drag.x));
    capsuleHero->setEuler(e);
}

void finishGunRig::AimPitch(glm::vec2 drag) {
    if (!camParent) return;
    const float hh = static_cast<float>(static_cast<int>(engine::input().screenSize().y) / 2);
    glm::vec3 e = camParent->localEuler();
    // The ends are swapped, so a positive y drag lowers the angle: with a height of 1920, a drag
    // of 480 gives 0.75, which is startXEul - 30.
    e.x = engine::lerp(startXEul + kPitchRange, startXEul - kPitchRange,
                       engine::inverseLerp(-hh, hh, drag.y));
    camParent->setLocalEuler(e);
}

bool finishGunRig::Shoot(engine::RayHit& hit) const {
    const engine::Object* gun = weaponObj.get();
    // Without a gun there is no shot, so no miss sound either.
    if (!gun) return false;
    const engine::Node& n = gun->node();
    if (engine::physics().raycast(n.position(), -n.right(), kDefaultRayLayers, hit) && hit.object)
        return true;
    ShotSound(false);
    return false;
}

void finishGunRig::ShotSound(bool onTarget) {
    if (soundManager* sound = soundManager::Instance.get()) sound->GunFire(onTarget);
}

// ---- The end ----------------------------------------------------------------------------------

void finishGunRig::FinishSoot() {
    // A finish may call this several times in one frame, for example when the money runs out as
    // the last part is bought; the flag lets the first call through and stops the rest.
    if (!underControl) return;
    underControl = false;
    StopTouch();
    if (manner_.straightenOnEnd && capsuleHero)
        engine::tweens().rotateLocal(capsuleHero->object(), glm::vec3(0.f), kStraightenTime);
    if (hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr) {
        // The camera is in the hero's head: it stands where it shot instead of walking into view.
        h->finishMoveTimer = 2.f;
        h->SetState(hero::State::finish);
    }
    SetEmission(false);
}

// ---- The loaded money and the spray -----------------------------------------------------------

void finishGunRig::SmoothArmorIncrease(float time, int armor) {
    if (armorText) armorText->object().setActive(true);
    startRoutine(SmoothTextChange(time, 0, armor));
}

void finishGunRig::SetEmission(bool on) {
    if (moneyParticle) moneyParticle->emitting = on;
}

engine::Routine finishGunRig::SmoothTextChange(float time, int startCount, int endCount) {
    // The whole amount is set before the count-up starts; the loop animates just the label. With a
    // time of 1 and 200 loaded, the label reads 100 after half a second.
    myArmor = static_cast<float>(endCount);
    float timer = 0.f;
    while (timer < time) {
        timer += engine::time().deltaTime;
        const float shown =
            engine::lerp(static_cast<float>(startCount), static_cast<float>(endCount),
                         engine::inverseLerp(0.f, time, timer));
        showNumber(armorText, shown);
        co_await engine::nextFrame();
    }
    // Writes the exact total at the end, and also when time is 0 and the loop does not run.
    if (armorText) armorText->text = fmt::format("{}", endCount);
}
