#pragma once
// A currency gate: turns every banknote of the hero's stack into the gate's currency.
#include "engine/data/Reflect.h"
#include "game/data/gameplaySettingsSO.h"

class currencyChangeTrigger : public engine::Component {
    ENGINE_COMPONENT(currencyChangeTrigger)
public:
    gameplaySettingsSO::MoneyType myMoneyType = gameplaySettingsSO::MoneyType::dollar;
    bool jumpGate = false;
    engine::Ref<engine::Node> landPoint;

    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("myMoneyType", &currencyChangeTrigger::myMoneyType)
            .field("jumpGate", &currencyChangeTrigger::jumpGate)
            .field("landPoint", &currencyChangeTrigger::landPoint);
    }
};
