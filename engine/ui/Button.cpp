#include "engine/ui/Button.h"

namespace engine {

void Button::click() {
    // A copy, so a listener may add or remove listeners (or destroy the button) while it runs.
    const auto listeners = onClickListeners;
    for (const auto& l : listeners)
        if (l) l();
}

void Toggle::setIsOn(bool on) {
    if (isOn == on) return;
    isOn = on;
    const auto listeners = onValueChangedListeners;
    for (const auto& l : listeners)
        if (l) l(on);
}

}  // namespace engine
