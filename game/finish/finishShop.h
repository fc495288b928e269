#pragma once
// Placeholder until this role is built; keeps its callers compiling.
#include "engine/data/Reflect.h"

class finishShop : public engine::Component {
    ENGINE_COMPONENT(finishShop)
public:
    void Init() {}
};
