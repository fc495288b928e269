#pragma once
// A floating number above the stack: rises 40 units over 5 seconds, then removes itself.
#include <string>

#include "engine/data/Reflect.h"
#include "engine/look/WorldText.h"

class numberPrefab : public engine::Component {
    ENGINE_COMPONENT(numberPrefab)
public:
    engine::Ref<engine::WorldText> myText;  // authored
    float timer = 0.f;
    float startY = 0.f;
    bool move = false;

    void update() override;

    void Init(const std::string& _fake, bool _reduce);
    void Init(int _numb);

    template <class R>
    static void reflect(R& r) {
        r.field("myText", &numberPrefab::myText)
            .field("timer", &numberPrefab::timer)
            .field("startY", &numberPrefab::startY)
            .field("move", &numberPrefab::move);
    }

private:
    void StartRise();
};
