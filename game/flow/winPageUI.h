#pragma once
// The win page: its button goes on to the next level.
#include "engine/data/Reflect.h"

class winPageUI : public engine::Component {
    ENGINE_COMPONENT(winPageUI)
public:
    engine::Ref<engine::Object> bkgImage;
    engine::Ref<engine::Object> winTextObj;
    engine::Ref<engine::Object> continueButton;

    void PressContinueButton();

    template <class R>
    static void reflect(R& r) {
        r.field("bkgImage", &winPageUI::bkgImage)
            .field("winTextObj", &winPageUI::winTextObj)
            .field("continueButton", &winPageUI::continueButton)
            .op("PressContinueButton", &winPageUI::PressContinueButton);
    }
};
