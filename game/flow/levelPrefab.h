#pragma once
// The root of every level template: which finish ends the level, and that finish's component.
#include "engine/data/Reflect.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishShootingRange.h"
#include "game/finish/finishShop.h"

class levelPrefab : public engine::Component {
    ENGINE_COMPONENT(levelPrefab)
public:
    enum class FinishType { shop = 0, fps = 1, branches = 2 };

    FinishType myFinishType = FinishType::shop;
    engine::Ref<finishShop> _finishShop;
    engine::Ref<finishShootingRange> _finishShootingRange;
    engine::Ref<branchFinish> _branchFinish;

    void Init();

    template <class R>
    static void reflect(R& r) {
        r.field("myFinishType", &levelPrefab::myFinishType)
            .field("_finishShop", &levelPrefab::_finishShop)
            .field("_finishShootingRange", &levelPrefab::_finishShootingRange)
            .field("_branchFinish", &levelPrefab::_branchFinish)
            .op("Init", &levelPrefab::Init);
    }
};
ENGINE_ENUM_NAMES(levelPrefab::FinishType, "shop", "fps", "branches")
