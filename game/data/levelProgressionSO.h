#pragma once
// The order of play: the main levels one after another, then random draws from the pool.
#include <vector>

#include "engine/data/Reflect.h"
#include "game/data/levelSO.h"

struct levelProgressionSO {
    ENGINE_RECORD(levelProgressionSO)
    std::vector<engine::Asset<levelSO>> allLevelsMain;
    std::vector<engine::Asset<levelSO>> levelsRandom;

    template <class R>
    static void reflect(R& r) {
        r.field("allLevelsMain", &levelProgressionSO::allLevelsMain)
            .field("levelsRandom", &levelProgressionSO::levelsRandom);
    }
};
