#pragma once
// Placeholder until this role is built; keeps its callers compiling.
#include "engine/data/Reflect.h"

class camParent : public engine::Component {
    ENGINE_COMPONENT(camParent)
public:
    void ActivateConfetti() {}
};
