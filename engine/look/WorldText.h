#pragma once
// A text label placed in the world (counts over the stack, gate captions, prices). It faces
// along its node's forward axis.
#include <string>

#include "engine/data/Color.h"
#include "engine/data/Reflect.h"

namespace engine {

class WorldText : public Component {
    ENGINE_COMPONENT(WorldText)
    static constexpr DrawTag kDrawTag = DrawTag::WorldText;

public:
    std::string text;
    Color color;
    float fontSize = 1.f;  // world units per line

    template <class R>
    static void reflect(R& r) {
        r.field("text", &WorldText::text)
            .field("color", &WorldText::color)
            .field("fontSize", &WorldText::fontSize);
    }
};

}  // namespace engine
