#pragma once
// A math gate: an arch that adds, subtracts, multiplies or divides the hero's stack once, then
// sinks its neighbour out of reach and removes itself.
#include <string>

#include "engine/data/Color.h"
#include "engine/data/Reflect.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"

class arkaMain : public engine::Component {
    ENGINE_COMPONENT(arkaMain)
public:
    enum class Type { add_sub = 0, mult_div = 1 };
    enum class Role { increase = 0, reduce = 1 };

    Type myType = Type::add_sub;
    Role myRole = Role::increase;
    float influenceAmout = 0.f;
    std::string fakeText;
    engine::Ref<engine::Object> arkaNeighbor;
    engine::Ref<engine::WorldText> myText;
    engine::Ref<engine::SpriteRenderer> myGlowSpriteR;
    engine::Ref<engine::Object> upArrsObj;
    engine::Ref<engine::Object> downArrsObj;
    engine::Color spriteColor;

    void start() override;

    void GetPlayerInTrigger();
    // Banknotes the gate adds or takes from a stack of n.
    int BanknotCount(int n) const;
    // "+10", "x2", "-5", "/1.5".
    std::string Caption() const;

    template <class R>
    static void reflect(R& r) {
        r.field("myType", &arkaMain::myType)
            .field("myRole", &arkaMain::myRole)
            .field("influenceAmout", &arkaMain::influenceAmout)
            .field("fakeText", &arkaMain::fakeText)
            .field("arkaNeighbor", &arkaMain::arkaNeighbor)
            .field("myText", &arkaMain::myText)
            .field("myGlowSpriteR", &arkaMain::myGlowSpriteR)
            .field("upArrsObj", &arkaMain::upArrsObj)
            .field("downArrsObj", &arkaMain::downArrsObj)
            .field("spriteColor", &arkaMain::spriteColor)
            .op("GetPlayerInTrigger", &arkaMain::GetPlayerInTrigger);
    }

private:
    void SinkNeighbor();
};
ENGINE_ENUM_NAMES(arkaMain::Type, "add_sub", "mult_div")
ENGINE_ENUM_NAMES(arkaMain::Role, "increase", "reduce")
