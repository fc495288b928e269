#pragma once
// Marks a hit volume of a shooting target: which item (and which part of it) the ray has hit.
#include "engine/data/Reflect.h"

class finishItemCollider : public engine::Component {
    ENGINE_COMPONENT(finishItemCollider)
public:
    int myArrNumb = 0;
    int myItemNumb = 0;

    template <class R>
    static void reflect(R& r) {
        r.field("myArrNumb", &finishItemCollider::myArrNumb)
            .field("myItemNumb", &finishItemCollider::myItemNumb);
    }
};
