#pragma once
// Placeholder until this role is built; keeps its callers compiling.
#include "engine/data/Reflect.h"

class finishShootingRange : public engine::Component {
    ENGINE_COMPONENT(finishShootingRange)
public:
    void Init() {}
    void StopTouch() {}
};
