#pragma once
// The shooting range finish: the stack is loaded into a money gun and the player aims by
// dragging; loaded money and the price under the aim drain at one rate, and an item whose price
// runs out is bought. Row mode has a line of items, single mode one figure with clothing parts.
// Nothing bought here is saved.
#include <glm/glm.hpp>
#include <vector>

#include "engine/data/Reflect.h"
#include "game/finish/ShootingRangeItemsSerialize.h"
#include "game/finish/SingleShootingItemSerializa.h"
#include "game/finish/finishGunRig.h"

class finishShootingRange : public finishGunRig {
    ENGINE_COMPONENT(finishShootingRange)
public:
    // The gun rig's fields (finishGunRig), then these.
    // ---- Authored ---------------------------------------------------------------------------
    bool singleItem = false;
    std::vector<ShootingRangeItemsSerialize> myItems;
    SingleShootingItemSerializa myItem;
    std::vector<engine::Ref<engine::Object>> censureObjs;

    // The touch subscriptions stay until the scene reloads, and a new touch after the end still
    // switches the spray on; the body turns back to straight at the end.
    finishShootingRange() : finishGunRig({.touchAfterEnd = true, .straightenOnEnd = true}) {}

    void Init();
    void TouchUpdate(glm::vec2 drag) override;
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
    // An empty row counts as all bought.
    bool BoughtAllCollection() const { return allOwned(myItems); }

private:
    void ColorMarker(bool hit);
    engine::Routine ActivateObjectForTime(engine::Ref<engine::Object> obj, float time);
};
