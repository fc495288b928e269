#include "game/finish/finishShop.h"

#include <fmt/format.h>

#include "engine/core/Math.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelResultsUI.h"
#include "game/flow/playerManager.h"
#include "game/flow/soundManager.h"
#include "game/hero/hero.h"

namespace {
constexpr float kForceFieldTime = 2.f;

int itemsOpen() {
    return playerManager::Instance ? playerManager::Instance->finishItemsOpen : 0;
}

void showBought(ShopItemSerialize& item) {
    if (item.giftRenderer) item.giftRenderer->setMaterial(item.originalMaterial);
    if (item.textImage) item.textImage->setActive(false);
    if (item.hightText) item.hightText->object().setActive(false);
}
}  // namespace

void finishShop::Init() {
    curArrNumb = 0;
    availableGifts.reserve(myShopItems.size());  // the finish line's list then allocates nothing
    const int open = itemsOpen();
    for (int i = 0; i < static_cast<int>(myShopItems.size()); ++i) {
        ShopItemSerialize& item = myShopItems[i];
        if (item.hightText) item.hightText->text = fmt::format("{}", PriceOf(item));
        item.allItemsArrNumb = i;
        if (i < open) showBought(item);
    }
}

// A gift dearer than what is left is skipped, so a later, cheaper one can still be bought.
bool finishShop::GetAnyGift() {
    const hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr;
    int remaining = h ? h->count() : 0;
    const float banknotHeight = hero::settings().banknotHeight;
    availableGifts.clear();
    bool result = false;
    const int open = itemsOpen();
    for (int i = 0; i < static_cast<int>(myShopItems.size()); ++i) {
        if (i < open) continue;
        const ShopItemSerialize& item = myShopItems[i];
        if (item.myHeigh <= banknotHeight * static_cast<float>(remaining)) {
            availableGifts.push_back(item);
            remaining -= PriceOf(item);
            result = true;
        }
    }
    return result;
}

void finishShop::ActivateGift(ShopItemSerialize& item, int arrNumb) {
    levelResultsUI::NoteBought(item.standObj.get());
    if (item.particleObj) item.particleObj->setActive(true);
    if (item.giftRenderer) item.giftRenderer->setMaterial(item.originalMaterial);
    if (playerManager::Instance) playerManager::Instance->finishItemsOpen = arrNumb + 1;
    playSound("purchase");
    if (item.textImage) item.textImage->setActive(false);
    if (item.hightText) item.hightText->object().setActive(false);
    startRoutine(ActivateForceFieldForTime(item, kForceFieldTime));
}

void finishShop::MoveNearGift() {
    if (block) return;
    // Without a planned gift at the cursor there is nothing to open.
    if (curArrNumb >= itemsOpen() && curArrNumb < static_cast<int>(availableGifts.size())) {
        ShopItemSerialize& gift = availableGifts[curArrNumb];
        ActivateGift(gift, curArrNumb);
        if (hero* h = gameManager::Instance ? gameManager::Instance->_hero.get() : nullptr)
            h->SpendMoneyOnFinish(PriceOf(gift));
    }
    if (curArrNumb + 1 < static_cast<int>(availableGifts.size()))
        ++curArrNumb;
    else
        block = true;
}

int finishShop::PriceOf(const ShopItemSerialize& item) {
    return engine::roundToInt(item.myHeigh / hero::settings().banknotHeight);
}

engine::Routine finishShop::ActivateForceFieldForTime(ShopItemSerialize item, float time) {
    if (item.forceFieldObj) item.forceFieldObj->setActive(true);
    co_await engine::seconds(time);
    if (item.forceFieldObj) item.forceFieldObj->setActive(false);
}
