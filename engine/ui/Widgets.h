#pragma once
// The screen elements that only show: text labels, images and fill bars. A renderer reads them.
#include <glm/glm.hpp>
#include <string>

#include "engine/data/Color.h"
#include "engine/ui/Widget.h"

namespace engine {

// Where text sits inside its rectangle.
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class TextLabel : public Widget {
    ENGINE_COMPONENT(TextLabel)
    static constexpr DrawTag kDrawTag = DrawTag::TextLabel;

public:
    std::string text;
    Color color;
    float fontSize = 36.f;  // reference pixels
    TextAlignment alignment = TextAlignment::MiddleCenter;

    template <class R>
    static void reflect(R& r) {
        layoutFields(r);
        r.field("text", &TextLabel::text)
            .field("color", &TextLabel::color)
            .field("fontSize", &TextLabel::fontSize)
            .field("alignment", &TextLabel::alignment);
    }
};

class Image : public Widget {
    ENGINE_COMPONENT(Image)
    static constexpr DrawTag kDrawTag = DrawTag::Image;

public:
    Color color;
    std::string sprite;  // empty: a plain rectangle

    template <class R>
    static void reflect(R& r) {
        layoutFields(r);
        r.field("color", &Image::color).field("sprite", &Image::sprite);
    }
};

// A bar filled from its left edge to fillAmount of its width.
class FillImage : public Widget {
    ENGINE_COMPONENT(FillImage)
    static constexpr DrawTag kDrawTag = DrawTag::FillImage;

public:
    float fillAmount = 1.f;  // 0..1
    Color color;

    template <class R>
    static void reflect(R& r) {
        layoutFields(r);
        r.field("fillAmount", &FillImage::fillAmount).field("color", &FillImage::color);
    }
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                  "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
