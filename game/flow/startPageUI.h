#pragma once
// The start page: its full-screen button starts play.
#include "engine/data/Reflect.h"

class startPageUI : public engine::Component {
    ENGINE_COMPONENT(startPageUI)
public:
    void PressStartButton();

    template <class R>
    static void reflect(R& r) {
        r.op("PressStartButton", &startPageUI::PressStartButton);
    }
};
