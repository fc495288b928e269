#pragma once
// The name a gift, a prize or a part goes by on the results page; put on the object that stands
// for it (a shop stand, a range item's target, a figure's or a house's part).
#include <string>

#include "engine/data/Reflect.h"

class giftName : public engine::Component {
    ENGINE_COMPONENT(giftName)
public:
    std::string title;

    // The object's authored title, else its own name in capitals.
    static std::string Of(const engine::Object* thing);

    template <class R>
    static void reflect(R& r) {
        r.field("title", &giftName::title);
    }
};
