#pragma once
// The screen elements that only show: text labels, images and fill bars. A renderer reads them.
#include <glm/glm.hpp>

#include <string>

#include "engine/ui/Widget.h"

namespace engine {

// Where text sits inside its rectangle.
enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class TextLabel : public Widget {
    ENGINE_COMPONENT(TextLabel)
public:
    std::string text;
    glm::vec4 color{1.f};
    float fontSize = 36.f;  // reference pixels
    TextAlignment alignment = TextAlignment::MiddleCenter;
};

class Image : public Widget {
    ENGINE_COMPONENT(Image)
public:
    glm::vec4 color{1.f};
    std::string sprite;  // empty: a plain rectangle
};

// A bar filled from its left edge to fillAmount of its width.
class FillImage : public Widget {
    ENGINE_COMPONENT(FillImage)
public:
    float fillAmount = 1.f;  // 0..1
    glm::vec4 color{1.f};
};

}  // namespace engine
