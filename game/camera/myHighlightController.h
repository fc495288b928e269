#pragma once
// Switches an object's outline on and off, colours it and makes its width pulse.
#include "engine/data/Color.h"
#include "engine/data/Reflect.h"
#include "engine/look/Outline.h"

class myHighlightController : public engine::Component {
    ENGINE_COMPONENT(myHighlightController)
public:
    engine::Ref<engine::Outline> _effect;  // taken on the first frame
    engine::RoutineHandle pulsing;         // nothing starts a routine into it
    bool pulse = false;
    float timer = 0.f;
    float minWidth = 0.f;
    float maxWidth = 0.f;
    float period = 0.f;

    void start() override;
    void update() override;

    void ActivateOtline(bool _enable, engine::Color _col);
    void ActivateOtline(bool _enable);
    void ChangeOutlineColor(engine::Color _col, bool _pulse);

    template <class R>
    static void reflect(R& r) {
        r.field("pulse", &myHighlightController::pulse)
            .field("timer", &myHighlightController::timer)
            .field("minWidth", &myHighlightController::minWidth)
            .field("maxWidth", &myHighlightController::maxWidth)
            .field("period", &myHighlightController::period)
            .op("ActivateOtline", static_cast<void (myHighlightController::*)(bool)>(
                                      &myHighlightController::ActivateOtline));
    }
};
