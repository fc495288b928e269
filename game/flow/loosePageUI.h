#pragma once
// The lose page: its button plays the level again.
#include "engine/data/Reflect.h"

class loosePageUI : public engine::Component {
    ENGINE_COMPONENT(loosePageUI)
public:
    engine::Ref<engine::Object> bkgImage;
    engine::Ref<engine::Object> looseTextObj;
    engine::Ref<engine::Object> continueButton;

    void PressRestartButton();

    template <class R>
    static void reflect(R& r) {
        r.field("bkgImage", &loosePageUI::bkgImage)
            .field("looseTextObj", &loosePageUI::looseTextObj)
            .field("continueButton", &loosePageUI::continueButton)
            .op("PressRestartButton", &loosePageUI::PressRestartButton);
    }
};
