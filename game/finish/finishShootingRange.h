#pragma once
// The shooting range finish: the stack is loaded into a money gun and the player aims by
// dragging; loaded money and the price under the aim drain at one rate, and an item whose price
// runs out is bought. Row mode has a line of items, single mode one figure with clothing parts.
// Nothing bought here is saved.
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/WorldText.h"
#include "game/finish/ShootingRangeItemsSerialize.h"
#include "game/finish/SingleShootingItemSerializa.h"

class finishShootingRange : public engine::Component {
    ENGINE_COMPONENT(finishShootingRange)
public:
    // ---- Authored ---------------------------------------------------------------------------
    bool singleItem = false;
    engine::Ref<engine::Node> capsuleHero;  // the shooter's body: world yaw
    engine::Ref<engine::Node> camParent;    // the shooter's camera point: local pitch
    engine::Ref<engine::Object> weaponObj;  // ray origin; fires along its local -x
    engine::Ref<engine::Object> handPoint;
    engine::Ref<engine::ParticleEmitter> moneyParticle;
    engine::Ref<engine::WorldText> armorText;
    std::vector<ShootingRangeItemsSerialize> myItems;
    SingleShootingItemSerializa myItem;
    std::vector<engine::Ref<engine::Object>> censureObjs;
    float reduceSpeed = 0.f;

    // ---- Run-time state ---------------------------------------------------------------------
    bool underControl = false;
    float startYEul = 0.f;
    float startXEul = 0.f;
    float myArmor = 0.f;

    void Init();
    void StartControl();
    void StartTouch();
    void TouchUpdate(glm::vec2 drag);
    void StopTouch();
    void SmoothArmorIncrease(float time, int armor);
    void SetAnim();

    template <class R>
    static void reflect(R& r) {
        using S = finishShootingRange;
        r.field("singleItem", &S::singleItem)
            .field("capsuleHero", &S::capsuleHero)
            .field("camParent", &S::camParent)
            .field("weaponObj", &S::weaponObj)
            .field("handPoint", &S::handPoint)
            .field("moneyParticle", &S::moneyParticle)
            .field("armorText", &S::armorText)
            .field("myItems", &S::myItems)
            .field("myItem", &S::myItem)
            .field("censureObjs", &S::censureObjs)
            .field("reduceSpeed", &S::reduceSpeed)
            .field("underControl", &S::underControl)
            .field("startYEul", &S::startYEul)
            .field("startXEul", &S::startXEul)
            .field("myArmor", &S::myArmor)
            .op("Init", &S::Init)
            .op("StartControl", &S::StartControl)
            .op("StopTouch", &S::StopTouch)
            .op("SetAnim", &S::SetAnim);
    }

    // ---- Steps (public for tests) -----------------------------------------------------------
    void SendRaycast();
    void ItemGetDamage(int arrNumb);
    void GetItem(int arrNumb);
    bool BoughtAllCollection() const;
    void FinishSoot();

private:
    void SetEmission(bool on);
    void ColorMarker(bool hit);
    engine::Routine SmoothTextChange(float time, int startCount, int endCount);
    engine::Routine ActivateObjectForTime(engine::Ref<engine::Object> obj, float time);
};
