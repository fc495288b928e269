#include "engine/ui/Button.h"

namespace engine {

void Button::click() {
    // A copy, so a listener may add or remove listeners (or destroy the button) while it runs.
    const auto listeners = onClickListeners;
    const EventHook hook = onClick;
    for (const auto& l : listeners)
        if (l) l();
    hook.invoke();
}

void Toggle::setIsOn(bool on) {
    if (isOn == on) return;
    isOn = on;
    const auto listeners = onValueChangedListeners;
    const EventHook hook = onValueChanged;
    for (const auto& l : listeners)
        if (l) l(on);
    hook.invoke();
}

}  // namespace engine
