#pragma once
// Fires its hook when the C key goes down, for capture tools that attach to it. Lives across
// scene reloads; later copies remove themselves.
#include "engine/data/Reflect.h"

class ScreenshoterInput : public engine::Component {
    ENGINE_COMPONENT(ScreenshoterInput)
public:
    static inline engine::Ref<ScreenshoterInput> Instance;
    engine::EventHook keyDownEvent;

    void awake() override;
    void update() override;
    void onDestroy() override;

    template <class R>
    static void reflect(R& r) {
        r.field("keyDownEvent", &ScreenshoterInput::keyDownEvent);
    }

private:
    bool duplicate_ = false;
};
