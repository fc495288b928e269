#pragma once
// The end of an escalator: puts the hero down at the exit point (the trigger's first child).
#include "engine/data/Reflect.h"

class escalatorExitTrigger : public engine::Component {
    ENGINE_COMPONENT(escalatorExitTrigger)
public:
    engine::Ref<engine::Node> exitPoint;

    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("exitPoint", &escalatorExitTrigger::exitPoint);
    }
};
