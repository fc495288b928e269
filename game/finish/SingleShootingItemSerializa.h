#pragma once
// The figure of a single-mode shooting range: its clothing parts and the price of the current one.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Widgets.h"
#include "game/finish/ClothesSerialize.h"

struct SingleShootingItemSerializa {
    ENGINE_RECORD(SingleShootingItemSerializa)
    engine::Ref<engine::Animator> myAnim;
    std::vector<ClothesSerialize> myClothes;
    engine::Ref<engine::TextLabel> countText;
    engine::Ref<engine::FillImage> progressImage;
    engine::Ref<engine::Object> textObj;
    engine::Ref<engine::Object> particleObj;
    int partArrNumb = 0;
    float currentPrice = 0.f;

    template <class R>
    static void reflect(R& r) {
        using S = SingleShootingItemSerializa;
        r.field("myAnim", &S::myAnim)
            .field("myClothes", &S::myClothes)
            .field("countText", &S::countText)
            .field("progressImage", &S::progressImage)
            .field("textObj", &S::textObj)
            .field("particleObj", &S::particleObj)
            .field("partArrNumb", &S::partArrNumb)
            .field("currentPrice", &S::currentPrice);
    }
};
