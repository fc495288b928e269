#pragma once
// The shooting finish at the end of a branch: like the shooting range, but its item is a
// collection of parts bought one after another, and the progress on it carries over from level
// to level through the player's saved part count and money paid toward the current part.
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/WorldText.h"
#include "game/finish/ShootItemSerialize.h"

class finishShooting : public engine::Component {
    ENGINE_COMPONENT(finishShooting)
public:
    // ---- Authored ---------------------------------------------------------------------------
    bool lookAtGirl = false;
    bool changeParts = false;
    engine::Ref<engine::Node> capsuleHero;
    engine::Ref<engine::Node> camParent;
    engine::Ref<engine::Object> weaponObj;
    engine::Ref<engine::Object> handPoint;
    engine::Ref<engine::ParticleEmitter> moneyParticle;
    engine::Ref<engine::Object> sightObj;
    engine::Ref<engine::WorldText> armorText;
    float reduceSpeed = 0.f;
    std::vector<ShootItemSerialize> myItems;

    // ---- Run-time state ---------------------------------------------------------------------
    bool underControl = false;
    float startYEul = 0.f;
    float startXEul = 0.f;
    float myArmor = 0.f;
    int myArrNumb = 0;
    bool initDone = false;  // Init has run: the chosen branch's finish is prepared only once

    void Init();
    void StartControl();
    void StartTouch();
    void TouchUpdate(glm::vec2 drag);
    void StopTouch();
    void SmoothArmorIncrease(float time, int armor);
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
    bool BoughtAllCollection() const;
    void FinishSoot();

private:
    void SetEmission(bool on);
    void MissAll();
    engine::Routine SmoothTextChange(float time, int startCount, int endCount);
};
