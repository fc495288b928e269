#pragma once
// Placeholder until this role is built; keeps its callers compiling.
#include "engine/data/Reflect.h"

class chooseFinishTapUI : public engine::Component {
    ENGINE_COMPONENT(chooseFinishTapUI)
public:
    void StartWork() {}
};
