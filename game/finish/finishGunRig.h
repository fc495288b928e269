#pragma once
// What the two shooting finishes share: the money gun the hero takes at the end, its body that
// turns and camera point that tilts with the drag, the spray, the loaded money ("armor") and its
// label, and the end of the shooting that stands the hero where it shot. Each finish adds its
// items, what a hit pays and when it is over, and lists these fields in its own reflect under
// the names its templates use.
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/WorldText.h"
#include "engine/physics/Physics.h"

class finishGunRig : public engine::Component {
public:
    // ---- Authored ---------------------------------------------------------------------------
    engine::Ref<engine::Node> capsuleHero;  // the shooter's body: world yaw
    engine::Ref<engine::Node> camParent;    // the shooter's camera point: local pitch
    engine::Ref<engine::Object> weaponObj;  // ray origin; fires along its local -x
    engine::Ref<engine::Object> handPoint;
    engine::Ref<engine::ParticleEmitter> moneyParticle;
    engine::Ref<engine::WorldText> armorText;
    float reduceSpeed = 0.f;  // money a second, out of the gun and off the price under the aim

    // ---- Run-time state ---------------------------------------------------------------------
    bool underControl = false;
    float startYEul = 0.f;
    float startXEul = 0.f;
    float myArmor = 0.f;

    void awake() override;

    // Takes the drag: the spray takes the hero's currency and the touch events reach this
    // finish from now on (until the scene reloads).
    void StartControl();
    void StartTouch();
    virtual void TouchUpdate(glm::vec2 drag) = 0;
    void StopTouch();
    void SmoothArmorIncrease(float time, int armor);
    // The shooting ends once per level: nothing when it has ended already.
    void FinishSoot();

protected:
    struct Manner {
        bool touchAfterEnd;    // a new touch after the end still switches the spray on
        bool straightenOnEnd;  // the body turns back to straight when the shooting ends
    };
    explicit finishGunRig(Manner manner) : manner_(manner) {}

    // The body's yaw and the camera point's pitch, from the drag's offset in screen pixels.
    void AimYaw(glm::vec2 drag);
    void AimPitch(glm::vec2 drag);
    // Fires the gun's ray: false when there is no gun or the ray hits nothing, which sounds as a
    // miss; a hit sounds as the finish tells (ShotSound) once it knows what was hit.
    bool Shoot(engine::RayHit& hit) const;
    static void ShotSound(bool onTarget);
    void SetEmission(bool on);

    template <class Item>
    static bool allOwned(const std::vector<Item>& items) {
        std::size_t owned = 0;
        for (const Item& item : items) owned += item.owned ? 1 : 0;
        return owned >= items.size();
    }

private:
    engine::Routine SmoothTextChange(float time, int startCount, int endCount);

    Manner manner_;
};
