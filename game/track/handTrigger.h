#pragma once
// A grabbing hand: snatches the band of banknotes at its own height out of the stack.
#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"

class handTrigger : public engine::Component {
    ENGINE_COMPONENT(handTrigger)
public:
    engine::Ref<engine::Node> _parent;
    engine::Ref<engine::Animator> myAnim;
    int myHeightCount = 0;
    int myHeightStart = 0;

    void update() override;
    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("_parent", &handTrigger::_parent)
            .field("myAnim", &handTrigger::myAnim)
            .field("myHeightCount", &handTrigger::myHeightCount)
            .field("myHeightStart", &handTrigger::myHeightStart);
    }
};
