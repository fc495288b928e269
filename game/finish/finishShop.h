#pragma once
// The shop finish: a row of gift stands behind the finish line. The hero walks from stand to
// stand and buys each gift that what is left of its stack can pay for.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/finish/ShopItemSerialize.h"

class finishShop : public engine::Component {
    ENGINE_COMPONENT(finishShop)
public:
    std::vector<ShopItemSerialize> myShopItems;
    int curArrNumb = 0;
    int availableArrNumb = 0;
    std::vector<ShopItemSerialize> availableGifts;
    bool block = false;

    void Init();
    // Plans this run's purchases; true when at least one gift can be bought.
    bool GetAnyGift();
    void ActivateGift(ShopItemSerialize& item, int arrNumb);
    void MoveNearGift();
    // A gift's price in banknotes.
    static int PriceOf(const ShopItemSerialize& item);

    template <class R>
    static void reflect(R& r) {
        r.field("myShopItems", &finishShop::myShopItems)
            .field("curArrNumb", &finishShop::curArrNumb)
            .field("availableArrNumb", &finishShop::availableArrNumb)
            .field("availableGifts", &finishShop::availableGifts)
            .field("block", &finishShop::block)
            .op("Init", &finishShop::Init)
            .op("MoveNearGift", &finishShop::MoveNearGift);
    }

private:
    engine::Routine ActivateForceFieldForTime(ShopItemSerialize item, float time);
};
