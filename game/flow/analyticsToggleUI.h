#pragma once
// The start page's switch for sending analytics off the device. On (the default) the events go
// to the studio's collector, when the build names one; off, nothing is queued or sent, and what
// was waiting is dropped. The choice is kept in analyticsSettings.json beside the save file.
#include "engine/data/Reflect.h"
#include "engine/ui/Button.h"

class analyticsToggleUI : public engine::Component {
    ENGINE_COMPONENT(analyticsToggleUI)
public:
    void start() override;
    void lateUpdate() override;

    template <class R>
    static void reflect(R&) {}

private:
    engine::Ref<engine::Toggle> toggle_;
};
