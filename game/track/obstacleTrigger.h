#pragma once
// An obstacle: knocks a fixed number of banknotes off the top of the stack, then breaks.
#include <string>

#include "engine/data/Reflect.h"

class obstacleTrigger : public engine::Component {
    ENGINE_COMPONENT(obstacleTrigger)
public:
    int reduceCount = 0;
    std::string fakeText;

    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("reduceCount", &obstacleTrigger::reduceCount)
            .field("fakeText", &obstacleTrigger::fakeText);
    }
};
