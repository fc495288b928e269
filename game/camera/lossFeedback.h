#pragma once
// What the player feels when the stack runs out: the camera shakes, the screen flashes red, and
// the last floating number stops where it is instead of rising out of sight.
#include "engine/data/Reflect.h"
#include "engine/ui/Widgets.h"

class lossFeedback : public engine::Component {
    ENGINE_COMPONENT(lossFeedback)
public:
    engine::Ref<engine::Image> flashImage;  // a full-screen image, clear until the loss
    float flashAlpha = 0.45f;
    float flashTime = 0.6f;
    float shakeTime = 0.45f;
    float shakeSize = 0.3f;  // world units at the start of the shake

    bool played = false;

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("flashImage", &lossFeedback::flashImage)
            .field("flashAlpha", &lossFeedback::flashAlpha)
            .field("flashTime", &lossFeedback::flashTime)
            .field("shakeTime", &lossFeedback::shakeTime)
            .field("shakeSize", &lossFeedback::shakeSize);
    }

private:
    engine::Routine Play(engine::Ref<engine::Object> camera);
};
