#pragma once
// One level: its template (track, pickups, gates, finish) and the currency packages it uses.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/LineSerialize.h"
#include "game/data/MoneySerialize.h"

struct levelSO {
    ENGINE_RECORD(levelSO)
    std::vector<LineSerialize> myLines;
    engine::Prefab levelPrefab;
    std::vector<MoneySerialize> myMoneys;
    int maxBanknotsForHandJewerly = 0;

    template <class R>
    static void reflect(R& r) {
        r.field("myLines", &levelSO::myLines)
            .field("levelPrefab", &levelSO::levelPrefab)
            .field("myMoneys", &levelSO::myMoneys)
            .field("maxBanknotsForHandJewerly", &levelSO::maxBanknotsForHandJewerly);
    }
};
