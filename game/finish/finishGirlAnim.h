#pragma once
// Receives the animation events of a shooting item's animated object. The engine's controller
// only holds parameters, so the events are authored here: each frame the component watches its
// object's "animInt" and, when it changes to a value listed in myEvents, calls that event's
// operation once the clip has played.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"
#include "game/finish/AnimEventSerialize.h"

class finishGirlAnim : public engine::Component {
    ENGINE_COMPONENT(finishGirlAnim)
public:
    bool _new = false;  // the object belongs to a branch's shooting finish, not to the range
    int arrNumb = 0;
    std::vector<AnimEventSerialize> myEvents;  // authored

    void start() override;
    void update() override;

    void FinishKiss();
    void FinishKissNew();
    void FinishSpin();

    template <class R>
    static void reflect(R& r) {
        r.field("_new", &finishGirlAnim::_new)
            .field("arrNumb", &finishGirlAnim::arrNumb)
            .field("myEvents", &finishGirlAnim::myEvents)
            .op("FinishKiss", &finishGirlAnim::FinishKiss)
            .op("FinishKissNew", &finishGirlAnim::FinishKissNew)
            .op("FinishSpin", &finishGirlAnim::FinishSpin);
    }

private:
    engine::Ref<engine::Animator> anim_;
    int seenAnimInt_ = 0;
};
