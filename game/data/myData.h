#pragma once
// The player's progress as it is stored in the save file; the field order is the key order.
#include "engine/data/Reflect.h"

struct myData {
    ENGINE_RECORD(myData)
    int mainLevel = 0;
    int money = 0;
    int finishItemsOpen = 0;
    int lastItemMoneySpend = 0;

    template <class R>
    static void reflect(R& r) {
        r.field("mainLevel", &myData::mainLevel)
            .field("money", &myData::money)
            .field("finishItemsOpen", &myData::finishItemsOpen)
            .field("lastItemMoneySpend", &myData::lastItemMoneySpend);
    }
};
