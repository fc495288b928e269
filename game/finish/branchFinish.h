#pragma once
// The level's handle on its branch finish: the finish point for the progress bar and the fork.
#include "engine/data/Reflect.h"
#include "game/finish/finishChoosePoint.h"

class branchFinish : public engine::Component {
    ENGINE_COMPONENT(branchFinish)
public:
    engine::Ref<engine::Node> finPoint;
    engine::Ref<finishChoosePoint> _finishChoosePoint;

    void Init() {}

    template <class R>
    static void reflect(R& r) {
        r.field("finPoint", &branchFinish::finPoint)
            .field("_finishChoosePoint", &branchFinish::_finishChoosePoint)
            .op("Init", &branchFinish::Init);
    }
};
