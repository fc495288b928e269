#pragma once
// One level: its template (track, pickups, gates, finish), the currency packages it uses and its
// look. The template is parsed when the level is first played, not when the level list loads.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/LineSerialize.h"
#include "game/data/MoneySerialize.h"
#include "game/data/themeSO.h"

struct levelSO {
    ENGINE_RECORD(levelSO)
    std::vector<LineSerialize> myLines;
    engine::DeferredPrefab levelPrefab;
    std::vector<MoneySerialize> myMoneys;
    int maxBanknotsForHandJewerly = 0;
    engine::Asset<themeSO> theme;  // none: the level manager's default theme

    template <class R>
    static void reflect(R& r) {
        r.field("myLines", &levelSO::myLines)
            .field("levelPrefab", &levelSO::levelPrefab)
            .field("myMoneys", &levelSO::myMoneys)
            .field("maxBanknotsForHandJewerly", &levelSO::maxBanknotsForHandJewerly)
            .field("theme", &levelSO::theme);
    }
};
