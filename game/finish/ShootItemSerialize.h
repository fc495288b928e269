#pragma once
// One collection of a shooting finish: its parts, the figure that reacts and the current price.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Widgets.h"
#include "game/finish/ShootItemPartsSerialize.h"
#include "game/finish/girlPrefab.h"

struct ShootItemSerialize {
    ENGINE_RECORD(ShootItemSerialize)
    engine::Ref<engine::Animator> myAnim;
    engine::Ref<girlPrefab> _girlPrefab;
    engine::Ref<engine::TextLabel> countText;
    engine::Ref<engine::FillImage> progressImage;
    engine::Ref<engine::Object> particleObj;
    std::vector<ShootItemPartsSerialize> itemParts;
    int partArrNumb = 0;
    float currentPrice = 0.f;
    bool owned = false;

    template <class R>
    static void reflect(R& r) {
        using S = ShootItemSerialize;
        r.field("myAnim", &S::myAnim)
            .field("_girlPrefab", &S::_girlPrefab)
            .field("countText", &S::countText)
            .field("progressImage", &S::progressImage)
            .field("particleObj", &S::particleObj)
            .field("itemParts", &S::itemParts)
            .field("partArrNumb", &S::partArrNumb)
            .field("currentPrice", &S::currentPrice)
            .field("owned", &S::owned);
    }
};
