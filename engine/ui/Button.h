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
    // Listeners added by code, called in the order they were added.
    std::vector<std::function<void()>> onClickListeners;

    bool clickable() const override { return true; }
    void click() override;
};

class Toggle : public Widget {
    ENGINE_COMPONENT(Toggle)
public:
    bool isOn = false;
    std::vector<std::function<void(bool)>> onValueChangedListeners;

    bool clickable() const override { return true; }
    void click() override { setIsOn(!isOn); }
    // Tells the listeners only when the state really changes.
    void setIsOn(bool on);
};

}  // namespace engine
