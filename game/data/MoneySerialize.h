#pragma once
// One currency package of a level: the banknote look of a currency and its shot particles.
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "game/data/gameplaySettingsSO.h"

struct MoneySerialize {
    ENGINE_RECORD(MoneySerialize)
    gameplaySettingsSO::MoneyType myMoneyType = gameplaySettingsSO::MoneyType::dollar;
    engine::MaterialRef cashMaterial;
    engine::MaterialRef particleMaterial;

    template <class R>
    static void reflect(R& r) {
        r.field("myMoneyType", &MoneySerialize::myMoneyType)
            .field("cashMaterial", &MoneySerialize::cashMaterial)
            .field("particleMaterial", &MoneySerialize::particleMaterial);
    }
};
