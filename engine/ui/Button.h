#pragma once
// The screen elements that take taps. The screen clicks the topmost active one under a press
// when the pointer is released inside it again.
#include <functional>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {

class Button : public Widget {
    ENGINE_COMPONENT(Button)
public:
    EventHook onClick;  // authored calls, made after the listeners
    // Listeners added by code, called in the order they were added.
    std::vector<std::function<void()>> onClickListeners;

    bool clickable() const override { return true; }
    void click() override;

    template <class R>
    static void reflect(R& r) {
        layoutFields(r);
        r.field("onClick", &Button::onClick);
    }
};

class Toggle : public Widget {
    ENGINE_COMPONENT(Toggle)
    static constexpr DrawTag kDrawTag = DrawTag::Toggle;

public:
    bool isOn = false;
    EventHook onValueChanged;  // authored calls, made after the listeners
    std::vector<std::function<void(bool)>> onValueChangedListeners;

    bool clickable() const override { return true; }
    void click() override { setIsOn(!isOn); }
    // Tells the listeners and the hook only when the state really changes.
    void setIsOn(bool on);

    template <class R>
    static void reflect(R& r) {
        layoutFields(r);
        r.field("isOn", &Toggle::isOn)
            .field("onValueChanged", &Toggle::onValueChanged)
            .op("setIsOn", &Toggle::setIsOn);
    }
};

}  // namespace engine
