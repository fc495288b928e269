#pragma once
// Anchored screen rectangles. Every screen element derives from Widget and lays itself out
// against the widget of its nearest ancestor object (or the whole screen), the way a portrait
// phone layout is authored: anchors in 0..1 of the parent rectangle, a pivot, and an offset and
// size delta in reference pixels of the 1080x1920 portrait reference.
//
// The canvas scales reference pixels to screen pixels by min(W / 1080, H / 1920), so the whole
// reference fits on any screen; on a screen of another shape the canvas is 1080 wide or 1920 tall
// and longer the other way, and edge-anchored widgets follow the real edges.
//
// Besides its anchored position, a widget is offset by its node's local position (x, y, in its
// parent's reference pixels) and scaled about its pivot by its node's local scale; children
// inherit both, so a page scaled from 0 to 1 grows with everything on it.
#include <glm/glm.hpp>

#include "engine/data/Reflect.h"
#include "engine/scene/Component.h"

namespace engine {

class Screen;

class Widget : public Component {
    ENGINE_COMPONENT(Widget)
    static constexpr DrawTag kDrawTag = DrawTag::Widget;

public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.f, 0.f};
    glm::vec2 sizeDelta{100.f, 100.f};

    void awake() override;
    void onDestroy() override;

    // Buttons and toggles take taps; other widgets only show.
    virtual bool clickable() const { return false; }
    virtual void click() {}

    // Each widget type lists these before its own fields.
    template <class T>
    static void layoutFields(Reflector<T>& r) {
        r.field("anchorMin", static_cast<glm::vec2 T::*>(&Widget::anchorMin))
            .field("anchorMax", static_cast<glm::vec2 T::*>(&Widget::anchorMax))
            .field("pivot", static_cast<glm::vec2 T::*>(&Widget::pivot))
            .field("anchoredPosition", static_cast<glm::vec2 T::*>(&Widget::anchoredPosition))
            .field("sizeDelta", static_cast<glm::vec2 T::*>(&Widget::sizeDelta));
    }
    template <class R>
    static void reflect(R& r) {
        layoutFields(r);
    }

private:
    Screen* screen_ = nullptr;
};

// Root of a screen hierarchy: its rectangle is the whole screen, whatever its own fields say.
class Canvas : public Widget {
    ENGINE_COMPONENT(Canvas)
    static constexpr DrawTag kDrawTag = DrawTag::Canvas;

public:
    // Screen pixels per reference pixel.
    static float scaleFactor(glm::vec2 screen);
    // The canvas in reference pixels: the screen divided by the scale factor.
    static glm::vec2 sizeFor(glm::vec2 screen);
    glm::vec2 size() const;  // for the current world's screen

    template <class R>
    static void reflect(R&) {}
};

namespace ui {

struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Half-open, so a widget scaled to nothing takes no taps.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
};

// Screen rectangle in pixels (x right, y up from the bottom-left corner).
Rect rectOf(const Widget& w, glm::vec2 screenSize);
Rect rectOf(const Widget& w);  // on the current world's screen

}  // namespace ui
}  // namespace engine
