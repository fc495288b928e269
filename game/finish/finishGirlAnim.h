#pragma once
// Receives the animation events of a shooting item's animated object: the clips of the
// object's animator call these operations (authored in its controller's events).
#include "engine/data/Reflect.h"

class finishGirlAnim : public engine::Component {
    ENGINE_COMPONENT(finishGirlAnim)
public:
    bool _new = false;  // the object belongs to a branch's shooting finish, not to the range
    int arrNumb = 0;

    void FinishKiss();
    void FinishKissNew();
    void FinishSpin();

    template <class R>
    static void reflect(R& r) {
        r.field("_new", &finishGirlAnim::_new)
            .field("arrNumb", &finishGirlAnim::arrNumb)
            .op("FinishKiss", &finishGirlAnim::FinishKiss)
            .op("FinishKissNew", &finishGirlAnim::FinishKissNew)
            .op("FinishSpin", &finishGirlAnim::FinishSpin);
    }
};
