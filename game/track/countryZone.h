#pragma once
// A country zone: a stretch of one currency that feeds a stack of that currency and drains any
// other (the hero keeps the timers).
#include "engine/data/Reflect.h"
#include "game/data/gameplaySettingsSO.h"

class countryZone : public engine::Component {
    ENGINE_COMPONENT(countryZone)
public:
    gameplaySettingsSO::MoneyType myMoneyType = gameplaySettingsSO::MoneyType::dollar;
    engine::Ref<engine::Object> moneyPartObj;

    void onTriggerEnter(engine::Object& other) override;
    void onTriggerStay(engine::Object& other) override;
    void onTriggerExit(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("myMoneyType", &countryZone::myMoneyType)
            .field("moneyPartObj", &countryZone::moneyPartObj);
    }
};
