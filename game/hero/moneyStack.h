#pragma once
// A pickup pile: a small stack of one currency on the track. A pile of the hero's currency adds
// its banknotes to the stack; any other currency costs the hero as many from the bottom.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/gameplaySettingsSO.h"
#include "game/hero/banknot.h"

class moneyStack : public engine::Component {
    ENGINE_COMPONENT(moneyStack)
public:
    gameplaySettingsSO::MoneyType myMoneyType = gameplaySettingsSO::MoneyType::dollar;
    int stackCount = 0;
    std::vector<engine::Ref<banknot>> myBanknots;  // bottom first
    bool alreadyGet = false;
    engine::Ref<engine::Object> haloObj;

    void start() override;
    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("myMoneyType", &moneyStack::myMoneyType)
            .field("stackCount", &moneyStack::stackCount)
            .field("myBanknots", &moneyStack::myBanknots)
            .field("alreadyGet", &moneyStack::alreadyGet)
            .field("haloObj", &moneyStack::haloObj);
    }

private:
    void FitToCount();
    void PickUp();
};
