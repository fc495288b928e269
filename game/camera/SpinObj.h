#pragma once
// A turntable for presenting a model: one full turn in all, while the R key is held.
#include "engine/data/Reflect.h"

class SpinObj : public engine::Component {
    ENGINE_COMPONENT(SpinObj)
public:
    float rotationleft = 360.f;
    float rotationSpeed = 10.f;
    float rotation = 0.f;

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("rotationleft", &SpinObj::rotationleft)
            .field("rotationSpeed", &SpinObj::rotationSpeed)
            .field("rotation", &SpinObj::rotation);
    }
};
