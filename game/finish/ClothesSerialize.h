#pragma once
// One clothing part of the shooting range's figure, bought in order.
#include "engine/data/Reflect.h"

struct ClothesSerialize {
    ENGINE_RECORD(ClothesSerialize)
    engine::Ref<engine::Object> myObject;
    int myPrice = 0;
    engine::Ref<engine::Object> targetObj;  // its first child carries the hit/miss marker sprite

    template <class R>
    static void reflect(R& r) {
        r.field("myObject", &ClothesSerialize::myObject)
            .field("myPrice", &ClothesSerialize::myPrice)
            .field("targetObj", &ClothesSerialize::targetObj);
    }
};
