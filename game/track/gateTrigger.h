#pragma once
// A finish multiplier gate: opens for a stack tall enough to reach it and multiplies the stack
// counted at the finish line when the hero leaves it.
#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"

class gateTrigger : public engine::Component {
    ENGINE_COMPONENT(gateTrigger)
public:
    float myHeght = 0.f;
    engine::Ref<engine::Animator> myAnim;
    float myMult = 1.f;
    bool alreadyActive = false;

    void onTriggerEnter(engine::Object& other) override;
    void onTriggerExit(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("myHeght", &gateTrigger::myHeght)
            .field("myAnim", &gateTrigger::myAnim)
            .field("myMult", &gateTrigger::myMult)
            .field("alreadyActive", &gateTrigger::alreadyActive);
    }
};
