#pragma once
// A shredder: while the hero runs through it, banknotes are shredded one by one (the hero keeps
// the rate and the timer).
#include "engine/data/Reflect.h"

class shredder : public engine::Component {
    ENGINE_COMPONENT(shredder)
public:
    void onTriggerEnter(engine::Object& other) override;
    void onTriggerExit(engine::Object& other) override;
};
