#pragma once
// Copies another node's world position every frame (rotation untouched).
#include "engine/data/Reflect.h"

class FallowTarget : public engine::Component {
    ENGINE_COMPONENT(FallowTarget)
public:
    engine::Ref<engine::Node> target;  // authored

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("target", &FallowTarget::target);
    }
};
