#pragma once
// A switch for the sound or the music, on the toggle it sits beside. It shows the sound
// manager's setting and changes it when tapped; the start page and the developer panel each
// have a pair.
#include "engine/data/Reflect.h"
#include "engine/ui/Button.h"

class soundToggleUI : public engine::Component {
    ENGINE_COMPONENT(soundToggleUI)
public:
    bool music = false;  // the music switch, else the sound switch

    void start() override;
    void lateUpdate() override;

    template <class R>
    static void reflect(R& r) {
        r.field("music", &soundToggleUI::music);
    }

private:
    bool Setting() const;
    engine::Ref<engine::Toggle> toggle_;
};
