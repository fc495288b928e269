#pragma once
// An outline drawn around the object's renderers while the component is enabled.
#include "engine/data/Color.h"
#include "engine/data/Reflect.h"

namespace engine {

class Outline : public Component {
    ENGINE_COMPONENT(Outline)
    static constexpr DrawTag kDrawTag = DrawTag::Outline;

public:
    Color color;
    float width = 2.f;  // screen pixels at the reference resolution

    template <class R>
    static void reflect(R& r) {
        r.field("color", &Outline::color).field("width", &Outline::width);
    }
};

}  // namespace engine
