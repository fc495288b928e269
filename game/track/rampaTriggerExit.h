#pragma once
// Marks the end of a ramp in the level; it has no behaviour of its own.
#include "engine/data/Reflect.h"

class rampaTriggerExit : public engine::Component {
    ENGINE_COMPONENT(rampaTriggerExit)
public:
    void start() override {}
    void update() override {}
};
