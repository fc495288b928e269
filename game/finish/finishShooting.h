#pragma once
// The shooting finish at the end of a branch: like the shooting range, but its item is a
// collection of parts bought one after another, and the progress on it carries over from level
// to level through the player's saved part count and money paid toward the current part.
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Reflect.h"
#include "game/finish/ShootItemSerialize.h"
#include "game/finish/finishGunRig.h"

class finishShooting : public finishGunRig {
    ENGINE_COMPONENT(finishShooting)
public:
    // The gun rig's fields (finishGunRig), then these.
    // ---- Authored ---------------------------------------------------------------------------
    bool lookAtGirl = false;
    bool changeParts = false;
    engine::Ref<engine::Object> sightObj;
    std::vector<ShootItemSerialize> myItems;

    // ---- Run-time state ---------------------------------------------------------------------
    int myArrNumb = 0;
    bool initDone = false;  // Init has run: the chosen branch's finish is prepared only once

    // A touch needs control here; the body keeps its rotation at the end.
    finishShooting() : finishGunRig({.touchAfterEnd = false, .straightenOnEnd = false}) {}

    void awake() override;

    void Init();
    void TouchUpdate(glm::vec2 drag) override;
    void SetAnim(int arrNumb);

    template <class R>
    static void reflect(R& r) {
        using S = finishShooting;
        r.field("lookAtGirl", &S::lookAtGirl)
            .field("changeParts", &S::changeParts)
            .field("capsuleHero", &S::capsuleHero)
            .field("camParent", &S::camParent)
            .field("weaponObj", &S::weaponObj)
            .field("handPoint", &S::handPoint)
            .field("moneyParticle", &S::moneyParticle)
            .field("sightObj", &S::sightObj)
            .field("armorText", &S::armorText)
            .field("reduceSpeed", &S::reduceSpeed)
            .field("myItems", &S::myItems)
            .field("underControl", &S::underControl)
            .field("startYEul", &S::startYEul)
            .field("startXEul", &S::startXEul)
            .field("myArmor", &S::myArmor)
            .field("myArrNumb", &S::myArrNumb)
            .field("initDone", &S::initDone)
            .op("Init", &S::Init)
            .op("StartControl", &S::StartControl)
            .op("StopTouch", &S::StopTouch)
            .op("SetAnim", &S::SetAnim);
    }

    // ---- Steps (public for tests) -----------------------------------------------------------
    void SendRaycast();
    void ItemGetDamage(int arrNumb, int itemNumb);
    void GetItem(int arrNumb, int itemNumb);
    bool BoughtAllCollection() const { return allOwned(myItems); }

private:
    void MarkTargets();
    void MissAll();
};
