#pragma once
// A wall along the track centre: keeps the hero on one side while it is inside the zone.
#include "engine/data/Reflect.h"

class wallZoneTrigger : public engine::Component {
    ENGINE_COMPONENT(wallZoneTrigger)
public:
    bool leftRight = false;

    void onTriggerEnter(engine::Object& other) override;
    void onTriggerExit(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("leftRight", &wallZoneTrigger::leftRight);
    }
};
