#pragma once
// One currency lane of a track, authored with the level for the level designer's overview.
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "game/data/gameplaySettingsSO.h"

struct LineSerialize {
    ENGINE_RECORD(LineSerialize)
    float xLocation = 0.f;
    float xWidth = 0.f;
    gameplaySettingsSO::MoneyType myMoneyType = gameplaySettingsSO::MoneyType::dollar;
    engine::MaterialRef cashMaterial;

    template <class R>
    static void reflect(R& r) {
        r.field("xLocation", &LineSerialize::xLocation)
            .field("xWidth", &LineSerialize::xWidth)
            .field("myMoneyType", &LineSerialize::myMoneyType)
            .field("cashMaterial", &LineSerialize::cashMaterial);
    }
};
