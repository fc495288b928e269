#pragma once
// One part of a shooting finish's collection, bought in order and remembered across levels.
#include "engine/data/Reflect.h"

struct ShootItemPartsSerialize {
    ENGINE_RECORD(ShootItemPartsSerialize)
    engine::Ref<engine::Object> myObject;  // shown while not bought; may carry an outline highlight
    int myPrice = 0;
    engine::Ref<engine::Object>
        targetObj;  // aimed at (layer 21); its first child carries the marker sprite
    engine::Ref<engine::Object> censureObj;  // may be absent; shown once bought

    template <class R>
    static void reflect(R& r) {
        r.field("myObject", &ShootItemPartsSerialize::myObject)
            .field("myPrice", &ShootItemPartsSerialize::myPrice)
            .field("targetObj", &ShootItemPartsSerialize::targetObj)
            .field("censureObj", &ShootItemPartsSerialize::censureObj);
    }
};
