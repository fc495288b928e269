#pragma once
// One storage container of pile mode: a node under which a second stack is kept.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/hero/banknot.h"

struct banknotContainersSerialize {
    ENGINE_RECORD(banknotContainersSerialize)
    engine::Ref<engine::Node> banknotContainer;
    std::vector<engine::Ref<banknot>> mySecondBanknots;  // bottom first

    template <class R>
    static void reflect(R& r) {
        r.field("banknotContainer", &banknotContainersSerialize::banknotContainer)
            .field("mySecondBanknots", &banknotContainersSerialize::mySecondBanknots);
    }
};
