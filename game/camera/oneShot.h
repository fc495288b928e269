#pragma once
// A one-shot effect that removes itself after its authored lifetime.
#include "engine/data/Reflect.h"

class oneShot : public engine::Component {
    ENGINE_COMPONENT(oneShot)
public:
    float _delay = 0.f;  // authored, seconds
    float timer = 0.f;

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("_delay", &oneShot::_delay).field("timer", &oneShot::timer);
    }
};
