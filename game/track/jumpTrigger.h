#pragma once
// A jump pad: sends the hero into the fly zone.
#include "engine/data/Reflect.h"

class jumpTrigger : public engine::Component {
    ENGINE_COMPONENT(jumpTrigger)
public:
    void onTriggerEnter(engine::Object& other) override;
};
