#pragma once
// One item of a shooting range's row: its hit volume, price and price tag.
#include "engine/data/Reflect.h"
#include "engine/ui/Widgets.h"
#include "game/finish/finishItemCollider.h"

struct ShootingRangeItemsSerialize {
    ENGINE_RECORD(ShootingRangeItemsSerialize)
    engine::Ref<finishItemCollider> myCollider;
    int myPrice = 0;
    engine::Ref<engine::TextLabel> countText;
    engine::Ref<engine::FillImage> progressImage;
    engine::Ref<engine::Object> textObj;
    engine::Ref<engine::Object> particleObj;
    int allItemsArrNumb = 0;
    float currentPrice = 0.f;
    bool owned = false;

    template <class R>
    static void reflect(R& r) {
        using S = ShootingRangeItemsSerialize;
        r.field("myCollider", &S::myCollider)
            .field("myPrice", &S::myPrice)
            .field("countText", &S::countText)
            .field("progressImage", &S::progressImage)
            .field("textObj", &S::textObj)
            .field("particleObj", &S::particleObj)
            .field("allItemsArrNumb", &S::allItemsArrNumb)
            .field("currentPrice", &S::currentPrice)
            .field("owned", &S::owned);
    }
};
