#pragma once
// A sign over a pile or a country zone whose currency is not the hero's: colour alone does not
// tell a player which piles cost banknotes. It follows the hero's currency as gates change it.
#include "engine/data/Reflect.h"

class currencyMark : public engine::Component {
    ENGINE_COMPONENT(currencyMark)
public:
    engine::Ref<engine::Object> markObj;

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("markObj", &currencyMark::markObj);
    }
};
