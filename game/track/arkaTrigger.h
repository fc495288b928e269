#pragma once
// The trigger volume of a math gate: hands the hero's body over to its gate.
#include "engine/data/Reflect.h"
#include "game/track/arkaMain.h"

class arkaTrigger : public engine::Component {
    ENGINE_COMPONENT(arkaTrigger)
public:
    engine::Ref<arkaMain> _arkaMain;

    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("_arkaMain", &arkaTrigger::_arkaMain);
    }
};
