#pragma once
// An animation event as authored data: when the controller's "animInt" changes to `animInt`, the
// clip of that state plays for `clipLength` seconds and then calls operation `op`.
#include <string>

#include "engine/data/Reflect.h"

struct AnimEventSerialize {
    ENGINE_RECORD(AnimEventSerialize)
    int animInt = 0;
    std::string op;
    float clipLength = 0.f;

    template <class R>
    static void reflect(R& r) {
        r.field("animInt", &AnimEventSerialize::animInt)
            .field("op", &AnimEventSerialize::op)
            .field("clipLength", &AnimEventSerialize::clipLength);
    }
};
