#pragma once
// The trigger volume in front of the fork: stops the run and starts the branch choice, once.
#include "engine/data/Reflect.h"

class finishChoosePoint;

class chooseFinishTrigger : public engine::Component {
    ENGINE_COMPONENT(chooseFinishTrigger)
public:
    engine::Ref<finishChoosePoint> fcp;
    bool activated = false;

    void onTriggerEnter(engine::Object& other) override;

    void FinMoveHero();

    static void reflect(engine::Reflector<chooseFinishTrigger>& r);  // chooseFinishTrigger.cpp
};
