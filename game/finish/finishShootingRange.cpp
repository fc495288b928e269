/*
 * Runs the aim, pay and buy loop of the money gun for a row of items or for one figure with parts.
 * Init must come first, because it sets the currentPrice that the shots drain. On each controlled
 * drag, TouchUpdate turns the aim, SendRaycast finds what is hit, and ItemGetDamage lowers that
 * price until GetItem takes over. The loaded money, myArmor, drains in the same update whether or
 * not the ray hit anything.
 */
#include "game/finish/finishShootingRange.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/look/Renderer.h"
#include "engine/scene/SceneContext.h"
#include "game/finish/finishDisplay.h"
#include "game/flow/levelResultsUI.h"
#include "game/flow/soundManager.h"
#include "game/track/collisionLayers.h"

namespace {

using namespace finishDisplay;

constexpr int kFigureBought = 4;
constexpr int kFigureFirstPart = 10;  // the figure's pose while its second part is the current one

}  // namespace

// ---- Set-up -----------------------------------------------------------------------------------

void finishShootingRange::Init() {
    SetEmission(false);
    if (singleItem) {
        setFill(myItem.progressImage, 0.f);
        if (!myItem.myClothes.empty()) {
            // Only the first part is priced here, while ItemGetDamage charges the part at
            // partArrNumb, so the two agree only while partArrNumb is 0.
            const ClothesSerialize& part = myItem.myClothes.front();
            myItem.currentPrice = static_cast<float>(part.myPrice);
            showNumber(myItem.countText, myItem.currentPrice);
            setActive(part.targetObj, true);
        }
    } else {
        for (std::size_t i = 0; i < myItems.size(); ++i) {
            ShootingRangeItemsSerialize& item = myItems[i];
            // The index is also written into the collider, which is how SendRaycast gets from a
            // hit object back to its item. Reordering myItems after Init would break that link.
            item.allItemsArrNumb = static_cast<int>(i);
            if (item.myCollider) item.myCollider->myArrNumb = static_cast<int>(i);
            setFill(item.progressImage, 0.f);
            item.currentPrice = static_cast<float>(item.myPrice);
            showNumber(item.countText, item.currentPrice);
        }
    }
    if (armorText) armorText->object().setActive(false);
}

// ---- Aiming -----------------------------------------------------------------------------------

void finishShootingRange::TouchUpdate(glm::vec2 drag) {
    // Without control a drag costs nothing: no ray is cast and neither money nor price moves.
    if (!underControl) return;
    AimYaw(drag);
    AimPitch(drag);
    // The shot comes before the end check, so an item bought by it already counts when
    // BoughtAllCollection is asked.
    SendRaycast();
    // Charged by deltaTime, so this must run once per frame: a second call in one frame would
    // charge twice. The result can drop below zero, hence the <= in the end check.
    myArmor -= reduceSpeed * engine::time().deltaTime;
    showNumber(armorText, myArmor);
    if (myArmor <= 0.f || BoughtAllCollection()) FinishSoot();
    // The spray restarts even on the update that ended the shooting, until the finger lifts.
    if (moneyParticle && !moneyParticle->isEmitting()) SetEmission(true);
}

void finishShootingRange::SendRaycast() {
    if (!weaponObj) return;
    engine::RayHit hit;
    if (!Shoot(hit)) {
        ColorMarker(false);
        return;
    }
    ShotSound(hit.object->layer() == collisionLayers::rangeItem ||
              hit.object->layer() == collisionLayers::rangeTarget);
    if (hit.object->layer() == collisionLayers::rangeItem) {
        engine::logInfo("SHOOTING AT {}", hit.object->name());
        // A rangeItem object without a finishItemCollider still gets its shot sound, but nothing
        // is paid.
        if (const finishItemCollider* c = hit.object->get<finishItemCollider>())
            ItemGetDamage(c->myArrNumb);
    } else if (hit.object->layer() == collisionLayers::rangeTarget) {
        // The 0 is only a filler in single mode, where partArrNumb chooses what is paid; in row
        // mode it would charge the first item.
        ItemGetDamage(0);
        ColorMarker(true);
    } else {
        ColorMarker(false);
    }
}

// ---- Paying and buying ------------------------------------------------------------------------

void finishShootingRange::ItemGetDamage(int arrNumb) {
    // These four stand for whichever thing is being paid, so both modes share the code below. The
    // price is a pointer because the drain must reach the stored currentPrice.
    float* price = nullptr;
    int fullPrice = 0;
    engine::Ref<engine::TextLabel> label;
    engine::Ref<engine::FillImage> fill;
    if (singleItem) {
        if (myItem.partArrNumb < 0 ||
            myItem.partArrNumb >= static_cast<int>(myItem.myClothes.size()))
            return;
        price = &myItem.currentPrice;
        fullPrice = myItem.myClothes[static_cast<std::size_t>(myItem.partArrNumb)].myPrice;
        label = myItem.countText;
        fill = myItem.progressImage;
    } else {
        if (arrNumb < 0 || arrNumb >= static_cast<int>(myItems.size())) return;
        ShootingRangeItemsSerialize& item = myItems[static_cast<std::size_t>(arrNumb)];
        price = &item.currentPrice;
        fullPrice = item.myPrice;
        label = item.countText;
        fill = item.progressImage;
    }
    // Taken on the first hit after the price has run out.
    if (*price <= 0.f) {
        GetItem(arrNumb);
        return;
    }
    *price -= reduceSpeed * engine::time().deltaTime;
    // The bounds run from the full price down to 0, so the bar grows as the price falls: 50 left
    // of 200 gives 0.75. After Init an item priced 0 is bought above and never reaches this line
    // with an empty range.
    setFill(fill, engine::inverseLerp(static_cast<float>(fullPrice), 0.f, *price));
    showNumber(label, *price);
}

void finishShootingRange::GetItem(int arrNumb) {
    playSound("purchase");
    if (!singleItem) {
        if (arrNumb < 0 || arrNumb >= static_cast<int>(myItems.size())) return;
        ShootingRangeItemsSerialize& item = myItems[static_cast<std::size_t>(arrNumb)];
        // GetItem does not check owned, so switching off the collider's object is what takes a
        // bought item out of the aim.
        if (item.myCollider) item.myCollider->object().setActive(false);
        setActive(item.textObj, false);
        setActive(item.particleObj, true);
        item.owned = true;
        levelResultsUI::NoteBought(item.myCollider ? &item.myCollider->object() : nullptr);
        return;
    }
    std::vector<ClothesSerialize>& parts = myItem.myClothes;
    if (myItem.partArrNumb < 0 || myItem.partArrNumb >= static_cast<int>(parts.size())) return;
    const std::size_t p = static_cast<std::size_t>(myItem.partArrNumb);
    startRoutine(ActivateObjectForTime(myItem.particleObj, 1.f));
    levelResultsUI::NoteBought(parts[p].myObject.get());
    setActive(parts[p].myObject, false);
    // The last part ends the shooting here directly, and partArrNumb stays on it instead of
    // running past the end of the list.
    if (p + 1 >= parts.size()) {
        setAnimInt(myItem.myAnim, kFigureBought);
        for (auto& c : censureObjs) setActive(c, true);
        FinishSoot();
        return;
    }
    setActive(parts[p].targetObj, false);
    // From here partArrNumb is p + 1, while p still means the part just bought.
    myItem.partArrNumb += 1;
    const ClothesSerialize& next = parts[p + 1];
    setActive(next.targetObj, true);
    myItem.currentPrice = static_cast<float>(next.myPrice);
    setFill(myItem.progressImage, 0.f);
    showNumber(myItem.countText, myItem.currentPrice);
    // With four parts, the first three purchases set 10, 2 and 3, and the fourth sets
    // kFigureBought above.
    setAnimInt(myItem.myAnim, myItem.partArrNumb >= 2 ? myItem.partArrNumb : kFigureFirstPart);
    // True when the part that just became current is the last one: with three parts, on buying the
    // second (p = 1, 3 >= 3). The remaining censureObjs wait for the final purchase.
    if (p + 2 >= parts.size() && !censureObjs.empty()) setActive(censureObjs.front(), true);
}

// ---- Labels and effects -----------------------------------------------------------------------

void finishShootingRange::SetAnim() {
    setAnimInt(myItem.myAnim, myItem.partArrNumb);
}

// The marker is the first child of the current part's target. If the part, the target, the child
// or its sprite is absent, nothing is coloured.
void finishShootingRange::ColorMarker(bool hit) {
    const int p = myItem.partArrNumb;
    if (p < 0 || p >= static_cast<int>(myItem.myClothes.size())) return;
    engine::Object* target = myItem.myClothes[static_cast<std::size_t>(p)].targetObj.get();
    engine::Node* marker = target ? target->node().child(0) : nullptr;
    if (!marker) return;
    if (auto* sprite = marker->object().get<engine::SpriteRenderer>())
        sprite->color = hit ? kHit : kMiss;
}

engine::Routine finishShootingRange::ActivateObjectForTime(engine::Ref<engine::Object> obj,
                                                           float time) {
    // Switching off and on makes an object that is still showing go through activation again. The
    // reference is checked once more after the wait, since the object may be gone by then.
    if (!obj) co_return;
    obj->setActive(false);
    obj->setActive(true);
    co_await engine::seconds(time);
    if (obj) obj->setActive(false);
}
