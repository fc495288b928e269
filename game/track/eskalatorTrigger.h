#pragma once
// An escalator: takes the hero as its child and carries it (the node's motion is authored).
#include "engine/data/Reflect.h"

class eskalatorTrigger : public engine::Component {
    ENGINE_COMPONENT(eskalatorTrigger)
public:
    void awake() override;
    void onTriggerEnter(engine::Object& other) override;
};
