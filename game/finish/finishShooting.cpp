/*
 * Lets the hero pay for a collection part by part by holding the gun's ray on a target. Init
 * restores the saved progress and shows the current part; each TouchUpdate then aims, casts the
 * ray and drains the gun's money. A hit on a marked target goes through ItemGetDamage, which
 * lowers currentPrice, and GetItem, which buys the part and moves partArrNumb on. Bought parts are
 * saved at each purchase, while money paid toward an unfinished part is saved when the gun runs
 * empty. Running out of money or completing the collection ends in FinishSoot.
 */
#include "game/finish/finishShooting.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/look/Renderer.h"
#include "engine/scene/SceneContext.h"
#include "game/camera/myHighlightController.h"
#include "game/finish/finishDisplay.h"
#include "game/finish/finishGirlAnim.h"
#include "game/finish/finishItemCollider.h"
#include "game/flow/levelResultsUI.h"
#include "game/flow/playerManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"
#include "game/track/collisionLayers.h"

namespace {

using namespace finishDisplay;

constexpr float kSightBack = 0.5f;
constexpr int kItemComplete = 4;

void setFigure(const ShootItemSerialize& item, int v) {
    if (girlPrefab* g = item._girlPrefab.get()) g->SetAnimationInteger(v);
}

// Null when the part has no object or the object has no highlight, so callers test the result.
myHighlightController* highlightOf(const ShootItemPartsSerialize& part) {
    engine::Object* o = part.myObject.get();
    return o ? o->get<myHighlightController>() : nullptr;
}

playerManager& player() {
    return *playerManager::Instance;
}

}  // namespace

// ---- Set-up -----------------------------------------------------------------------------------

// The hit volumes are marked when the finish is made, so choosing it in play adds nothing.
void finishShooting::awake() {
    finishGunRig::awake();
    MarkTargets();
}

// Rebuilds the scene from two saved numbers: how many parts are open and how much was paid toward
// the next one. It needs the playerManager instance and must run before the first hit, because it
// sets the partArrNumb and currentPrice that the paying relies on.
void finishShooting::Init() {
    initDone = true;
    MarkTargets();  // a finish whose items were set after it was made
    SetEmission(false);
    // The count of bought parts is also the index of the current one: with 2 bought, parts 0 and 1
    // are done and part 2 is for sale. Both numbers are shared by the items in the loop, so a
    // reset made for one item carries on to the next.
    int open = player().finishItemsOpen;
    int spent = player().lastItemMoneySpend;
    for (std::size_t i = 0; i < myItems.size(); ++i) {
        ShootItemSerialize& item = myItems[i];
        std::vector<ShootItemPartsSerialize>& parts = item.itemParts;
        // An item without parts has no current part to index below.
        if (parts.empty()) continue;
        if (open < static_cast<int>(parts.size())) {
            // Money saved toward a part it already pays for is discarded.
            if (spent >= parts[static_cast<std::size_t>(open)].myPrice) {
                spent = 0;
                player().SetItemMoneySpend(0);
            }
        } else {
            // The collection is complete: it starts over.
            open = 0;
            spent = 0;
            player().SetOpenItem(0);
            player().SetItemMoneySpend(0);
        }
        // Bought parts swap their object for the censure object; the others show their object.
        // Targets are not touched here: the current one is switched on below.
        for (std::size_t j = 0; j < parts.size(); ++j) {
            if (static_cast<int>(j) < open) {
                setActive(parts[j].myObject, false);
                setActive(parts[j].censureObj, true);
            } else {
                setActive(parts[j].myObject, true);
            }
        }
        engine::logInfo("INIT SHOOTING open {} money {}", open, spent);
        const ShootItemPartsSerialize& current = parts[static_cast<std::size_t>(open)];
        setFill(item.progressImage, 0.f);
        // With a price of 100 and 40 saved, 60 is left to pay.
        item.currentPrice = static_cast<float>(static_cast<long long>(current.myPrice) - spent);
        showNumber(item.countText, item.currentPrice);
        setActive(current.targetObj, true);
        item.partArrNumb = open;
        if (myHighlightController* hc = highlightOf(current)) hc->ActivateOtline(true, kMiss);
        if (engine::Animator* a = item.myAnim.get())
            if (finishGirlAnim* g = a->object().get<finishGirlAnim>()) {
                // Tells the receiver of the animation events which item its figure belongs to.
                g->arrNumb = static_cast<int>(i);
                g->_new = true;
            }
        // Starting poses by the parts already bought.
        struct Pose {
            int figure;
            int item;
            bool straighten;
        };
        // Indexed by the number of bought parts: with 2 bought, the figure gets 1, the item's
        // animator 9, and the shooter's body is turned to face straight. With more parts bought
        // than the table has rows, the poses stay as they are.
        static constexpr Pose kPoses[] = {
            {0, 0, false}, {0, 1, false}, {1, 9, true}, {1, 2, true}, {1, 3, true}};
        if (open < static_cast<int>(std::size(kPoses))) {
            const Pose& pose = kPoses[open];
            setFigure(item, pose.figure);
            setAnimInt(item.myAnim, pose.item);
            if (pose.straighten && capsuleHero) capsuleHero->setEuler(glm::vec3(0.f));
        }
    }
    // Hidden until SmoothArmorIncrease or StartControl shows it.
    if (armorText) armorText->object().setActive(false);
    // Read after the poses, since they may have just straightened the body. These angles serve a
    // drag that arrives without a StartTouch.
    if (capsuleHero) startYEul = capsuleHero->euler().y;
    if (camParent) startXEul = camParent->localEuler().x;
}

// Each part's target carries a finishItemCollider naming its item and part; one already marked
// for that part is kept.
void finishShooting::MarkTargets() {
    for (std::size_t i = 0; i < myItems.size(); ++i) {
        const std::vector<ShootItemPartsSerialize>& parts = myItems[i].itemParts;
        for (std::size_t j = 0; j < parts.size(); ++j) {
            engine::Object* t = parts[j].targetObj.get();
            if (!t) continue;
            const int arrNumb = static_cast<int>(i), itemNumb = static_cast<int>(j);
            bool marked = false;
            // The search covers each component, because one object may be the target of several
            // parts and then carries several marks. It also makes a second call, from Init after
            // awake, add nothing new.
            for (const auto& comp : t->components())
                if (const auto* c = dynamic_cast<const finishItemCollider*>(comp.get()))
                    marked = marked || (c->myArrNumb == arrNumb && c->myItemNumb == itemNumb);
            if (marked) continue;
            finishItemCollider& c = t->add<finishItemCollider>();
            c.myArrNumb = arrNumb;
            c.myItemNumb = itemNumb;
        }
    }
}

// ---- Aiming -----------------------------------------------------------------------------------

void finishShooting::TouchUpdate(glm::vec2 drag) {
    if (!underControl) return;
    // A drag that comes without a StartTouch still has to switch the spray on.
    if (moneyParticle && !moneyParticle->isEmitting()) SetEmission(true);
    AimPitch(drag);
    if (!lookAtGirl) {
        AimYaw(drag);
    } else if (const engine::Animator* girl =
                   myItems.empty() ? nullptr : myItems.front().myAnim.get();
               girl && capsuleHero) {
        // With lookAtGirl the drag sets just the pitch, and the body faces the first item's
        // figure. The zero-length test is needed because normalizing a zero vector gives no valid
        // direction.
        const glm::vec3 to = girl->node().position() - capsuleHero->position();
        if (glm::length(to) > 0.f)
            capsuleHero->setRotation(
                glm::quatLookAtLH(glm::normalize(to), glm::vec3(0.f, 1.f, 0.f)));
    }
    // The ray pays before the gun is drained, so the last frame's payment is already in
    // currentPrice when the saved sum is worked out below.
    SendRaycast();
    myArmor = std::max(0.f, myArmor - reduceSpeed * engine::time().deltaTime);
    showNumber(armorText, myArmor);
    if (myArmor <= 0.f && !myItems.empty()) {
        // What was paid toward the current part is kept for the next level.
        const ShootItemSerialize& first = myItems.front();
        const int p = first.partArrNumb;
        // The cast drops the fraction: with a price of 100 and 59.3 left, 40 is saved and the next
        // Init asks for 60.
        if (p >= 0 && p < static_cast<int>(first.itemParts.size()))
            player().SetItemMoneySpend(static_cast<int>(
                static_cast<float>(first.itemParts[static_cast<std::size_t>(p)].myPrice) -
                first.currentPrice));
        FinishSoot();
    } else if (myArmor <= 0.f) {
        FinishSoot();
    }
    // May follow a FinishSoot made above or inside GetItem; the repeated call does nothing because
    // underControl is already false.
    if (BoughtAllCollection()) FinishSoot();
}

void finishShooting::SendRaycast() {
    if (!weaponObj) return;
    engine::RayHit hit;
    if (!Shoot(hit)) {
        MissAll();
        return;
    }
    // The sight moves to whatever was hit, target or not. It is pulled back along world z, not
    // along the surface normal.
    if (sightObj) sightObj->node().setPosition(hit.point + glm::vec3(0.f, 0.f, -kSightBack));
    const finishItemCollider* c = hit.object->get<finishItemCollider>();
    // Both the layer and the mark are required: a marked object on another layer counts as a miss,
    // and so does an unmarked one on the target layer.
    const bool onTarget = hit.object->layer() == collisionLayers::rangeTarget && c;
    ShotSound(onTarget);
    if (!onTarget) {
        MissAll();
        return;
    }
    const int arrNumb = c->myArrNumb;
    // This may buy the part and move partArrNumb on, so the current part is looked up again
    // afterwards and the hit colour goes to the new one.
    ItemGetDamage(arrNumb, c->myItemNumb);
    myArrNumb = arrNumb;
    if (arrNumb < 0 || arrNumb >= static_cast<int>(myItems.size())) return;
    const ShootItemSerialize& item = myItems[static_cast<std::size_t>(arrNumb)];
    if (item.partArrNumb < 0 || item.partArrNumb >= static_cast<int>(item.itemParts.size())) return;
    const ShootItemPartsSerialize& part =
        item.itemParts[static_cast<std::size_t>(item.partArrNumb)];
    // The marker is the target's first child; a target without a child or a sprite there is just
    // not coloured.
    if (engine::Object* t = part.targetObj.get())
        if (engine::Node* marker = t->node().child(0))
            if (auto* sprite = marker->object().get<engine::SpriteRenderer>()) sprite->color = kHit;
    if (myHighlightController* hc = highlightOf(part)) hc->ChangeOutlineColor(kHit, false);
}

void finishShooting::MissAll() {
    // Runs over each item, since a miss does not tell which one was aimed at before; just the
    // current part of an item is recoloured.
    for (const auto& item : myItems) {
        if (item.partArrNumb < 0 || item.partArrNumb >= static_cast<int>(item.itemParts.size()))
            continue;
        if (myHighlightController* hc =
                highlightOf(item.itemParts[static_cast<std::size_t>(item.partArrNumb)]))
            hc->ChangeOutlineColor(kMiss, true);
    }
}

// ---- Paying and buying ------------------------------------------------------------------------

// Whatever part's target was hit, the current part is the one paid.
void finishShooting::ItemGetDamage(int arrNumb, int itemNumb) {
    if (arrNumb < 0 || arrNumb >= static_cast<int>(myItems.size())) return;
    ShootItemSerialize& item = myItems[static_cast<std::size_t>(arrNumb)];
    if (item.partArrNumb < 0 || item.partArrNumb >= static_cast<int>(item.itemParts.size())) return;
    // The purchase waits for the next hit after the price has reached 0: one frame shows the full
    // bar and the following hit buys. A part priced 0 is bought by its first hit.
    if (item.currentPrice <= 0.f) {
        GetItem(arrNumb, itemNumb);
        return;
    }
    const int price = item.itemParts[static_cast<std::size_t>(item.partArrNumb)].myPrice;
    // Paid by time, not by shot: at a reduceSpeed of 50 and a frame of 0.02 seconds, a hit takes 1
    // off the price.
    item.currentPrice = std::max(0.f, item.currentPrice - reduceSpeed * engine::time().deltaTime);
    // The range runs from price down to 0, so the bar fills as the rest shrinks: 59 left of 100
    // gives 0.41.
    setFill(item.progressImage,
            engine::inverseLerp(static_cast<float>(price), 0.f, item.currentPrice));
    showNumber(item.countText, item.currentPrice);
}

// Expects indices that ItemGetDamage has already checked, as nothing is tested here. The second
// argument is unused because the current part is bought, not the one that was hit.
void finishShooting::GetItem(int arrNumb, int) {
    playSound("purchase");
    ShootItemSerialize& item = myItems[static_cast<std::size_t>(arrNumb)];
    std::vector<ShootItemPartsSerialize>& parts = item.itemParts;
    const int p = item.partArrNumb;
    ShootItemPartsSerialize& part = parts[static_cast<std::size_t>(p)];
    const engine::Prefab& buff = hero::settings().buffEffectPrefab;
    // The effect is placed from the object's position, before the object is hidden below.
    if (buff && part.myObject)
        buff.take(part.myObject->node().position(), glm::quat(1.f, 0.f, 0.f, 0.f));
    levelResultsUI::NoteBought(part.myObject.get());
    // The last part leaves partArrNumb where it is, so it stays a valid index for the rest of the
    // frame. The saved count then equals the number of parts, which makes the next Init start the
    // collection over.
    if (p + 1 >= static_cast<int>(parts.size())) {
        setActive(part.targetObj, false);
        setActive(part.myObject, false);
        setActive(part.censureObj, true);
        setAnimInt(item.myAnim, kItemComplete);
        player().SetOpenItem(p + 1);
        FinishSoot();
        return;
    }
    // The purchase animation of the part just bought.
    if (p == 0) {
        setAnimInt(item.myAnim, 1);
    } else if (p == 1) {
        setFigure(item, 1);
        setAnimInt(item.myAnim, 9);
    } else if (p == 2 || p == 3) {
        setAnimInt(item.myAnim, 3);
    }
    setActive(part.myObject, false);
    setActive(part.targetObj, false);
    setActive(part.censureObj, true);
    // From here on hits pay for the next part, whose own values must replace the price, bar and
    // label below.
    item.partArrNumb = p + 1;
    const ShootItemPartsSerialize& next = parts[static_cast<std::size_t>(p + 1)];
    setActive(next.targetObj, true);
    if (myHighlightController* hc = highlightOf(next)) hc->ActivateOtline(true, kMiss);
    // Init already shows the parts not yet bought; with changeParts the next one is switched on
    // again here.
    if (changeParts) setActive(next.myObject, true);
    item.currentPrice = static_cast<float>(next.myPrice);
    setFill(item.progressImage, 0.f);
    showNumber(item.countText, item.currentPrice);
    // Saved at the purchase itself, so the part stays bought however the shooting ends.
    player().SetOpenItem(p + 1);
}

// ---- Figures ----------------------------------------------------------------------------------

void finishShooting::SetAnim(int arrNumb) {
    if (arrNumb < 0 || arrNumb >= static_cast<int>(myItems.size())) return;
    const ShootItemSerialize& item = myItems[static_cast<std::size_t>(arrNumb)];
    // The current part's index is used directly as the animation number: with two parts bought,
    // the animator gets 2.
    setAnimInt(item.myAnim, item.partArrNumb);
}
