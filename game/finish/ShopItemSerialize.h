#pragma once
// One gift stand of the shop finish: its price as a stack height and the pieces that show it
// locked or bought.
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"

struct ShopItemSerialize {
    ENGINE_RECORD(ShopItemSerialize)
    float myHeigh = 0.f;
    engine::Ref<engine::Object> standObj;
    engine::Ref<engine::Renderer> giftRenderer;
    engine::MaterialRef originalMaterial;
    engine::Ref<engine::WorldText> hightText;
    engine::Ref<engine::Object> particleObj;
    engine::Ref<engine::Object> textImage;
    engine::Ref<engine::Object> forceFieldObj;
    int allItemsArrNumb = 0;

    template <class R>
    static void reflect(R& r) {
        r.field("myHeigh", &ShopItemSerialize::myHeigh)
            .field("standObj", &ShopItemSerialize::standObj)
            .field("giftRenderer", &ShopItemSerialize::giftRenderer)
            .field("originalMaterial", &ShopItemSerialize::originalMaterial)
            .field("hightText", &ShopItemSerialize::hightText)
            .field("particleObj", &ShopItemSerialize::particleObj)
            .field("textImage", &ShopItemSerialize::textImage)
            .field("forceFieldObj", &ShopItemSerialize::forceFieldObj)
            .field("allItemsArrNumb", &ShopItemSerialize::allItemsArrNumb);
    }
};
