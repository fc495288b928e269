#pragma once
// Closes up the shop's row behind the gifts bought in earlier levels: they stand close together
// right after the finish line, and the stands still to buy follow at their authored spacing, so
// a player far into the game does not walk a long gallery of old gifts before each purchase.
#include "engine/data/Reflect.h"

class finishShop;

class shopRow : public engine::Component {
    ENGINE_COMPONENT(shopRow)
public:
    engine::Ref<finishShop> _finishShop;
    float boughtStep = 1.f;  // track distance between two stands already bought

    bool arranged = false;

    // The first frame's update, after the save file has been read at start-up.
    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("_finishShop", &shopRow::_finishShop).field("boughtStep", &shopRow::boughtStep);
    }
};
