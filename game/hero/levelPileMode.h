#pragma once
// Put on a level template: the level is played in pile mode (or out of it). The hero lives in the
// main scene, so the level sets the hero's authored flag as it is spawned, before the hero is
// prepared with its start stack.
#include "engine/data/Reflect.h"

class levelPileMode : public engine::Component {
    ENGINE_COMPONENT(levelPileMode)
public:
    bool pile = true;

    void awake() override;

    template <class R>
    static void reflect(R& r) {
        r.field("pile", &levelPileMode::pile);
    }
};
