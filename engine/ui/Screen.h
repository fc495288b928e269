#pragma once
// Screen widgets: canvas, text labels, fill images, toggles and buttons, laid out by anchored
// rectangles against a portrait reference of 1080x1920 scaled to the screen. Buttons and
// toggles react to a tap of the primary pointer (down and up inside the rectangle).
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Input;
class Widget;

class Screen {
public:
    static constexpr glm::vec2 kReference{1080.f, 1920.f};
    // Delivers taps to the topmost active button or toggle under the pointer.
    void handleInput(const Input& input);
    void add(Widget& w);
    void remove(Widget& w);
    // Room for n widgets, so a widget that first wakes in play (a page shown) allocates nothing.
    void reserve(std::size_t n) {
        if (widgets_.capacity() < n) widgets_.reserve(n);
    }
    const std::vector<Widget*>& widgets() const { return widgets_; }

private:
    std::vector<Widget*> widgets_;
    Widget* pressed_ = nullptr;
};

}  // namespace engine
