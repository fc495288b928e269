#pragma once
// The order of play: the main levels one after another, then random draws from the pool. A
// level's data is built when the level is first played, not when the list loads.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/levelSO.h"

struct levelProgressionSO {
    ENGINE_RECORD(levelProgressionSO)
    std::vector<engine::DeferredAsset<levelSO>> allLevelsMain;
    std::vector<engine::DeferredAsset<levelSO>> levelsRandom;

    template <class R>
    static void reflect(R& r) {
        r.field("allLevelsMain", &levelProgressionSO::allLevelsMain)
            .field("levelsRandom", &levelProgressionSO::levelsRandom);
    }
};
