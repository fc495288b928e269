#pragma once
// Placeholder until this role is built; keeps its callers compiling.
#include "engine/data/Reflect.h"

class branchFinish : public engine::Component {
    ENGINE_COMPONENT(branchFinish)
public:
    engine::Ref<engine::Node> finPoint;
    void Init() {}
    static void reflect(engine::Reflector<branchFinish>& r) { r.field("finPoint", &branchFinish::finPoint); }
};
