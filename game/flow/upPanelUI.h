#pragma once
// The top panel: the level label and the progress bar.
#include "engine/data/Reflect.h"
#include "engine/ui/Widgets.h"

class upPanelUI : public engine::Component {
    ENGINE_COMPONENT(upPanelUI)
public:
    engine::Ref<engine::TextLabel> levelText;
    engine::Ref<engine::FillImage> fillImage;

    void Init();
    void ProgressUpdate(float _prog);

    template <class R>
    static void reflect(R& r) {
        r.field("levelText", &upPanelUI::levelText)
            .field("fillImage", &upPanelUI::fillImage)
            .op("Init", &upPanelUI::Init)
            .op("ProgressUpdate", &upPanelUI::ProgressUpdate);
    }
};
