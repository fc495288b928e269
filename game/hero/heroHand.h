/*
 * Declares the hand component and its per-round record, which groups a list of objects with a
 * caption string and a colour. The round is chosen from outside: hero's storage transfer calls
 * ActivateJewerlyRound as it fills a container, while hero moves, scales and re-parents the hand's
 * node directly. Both types list their fields in reflect under string names, which do not follow
 * when a C++ member is renamed.
 */
#pragma once
// The hand that carries the stack: jewellery rounds, status caption and progress fill.
#include <string>
#include <vector>

#include "engine/data/Color.h"
#include "engine/data/Material.h"
#include "engine/data/Reflect.h"
#include "engine/look/Renderer.h"
#include "engine/ui/Widgets.h"

struct JewerlySerialize {
    ENGINE_RECORD(JewerlySerialize)
    std::vector<engine::Ref<engine::Object>> myRoundJewerlies;
    std::string stateName;
    engine::Color textColor;

    template <class R>
    static void reflect(R& r) {
        r.field("myRoundJewerlies", &JewerlySerialize::myRoundJewerlies)
            .field("stateName", &JewerlySerialize::stateName)
            .field("textColor", &JewerlySerialize::textColor);
    }
};

class heroHand : public engine::Component {
    ENGINE_COMPONENT(heroHand)
public:
    std::vector<JewerlySerialize> myJewerlies;
    int curRound = 0;
    engine::Ref<engine::Object> textObj;
    engine::Ref<engine::TextLabel> stateText;
    engine::Ref<engine::FillImage> progFillImage;
    engine::MaterialRef cleanHandMat;
    engine::MaterialRef dirtHandMat;
    engine::Ref<engine::Renderer> handRender;
    float prog = 0.f;

    void update() override;  // the progress fill

    void Init();
    // The storage transfer passes its container index plus one, so filling container 0 asks for
    // round 1.
    void ActivateJewerlyRound(int _round);
    void DeactivateTextObject();

    template <class R>
    static void reflect(R& r) {
        r.field("myJewerlies", &heroHand::myJewerlies)
            .field("curRound", &heroHand::curRound)
            .field("textObj", &heroHand::textObj)
            .field("stateText", &heroHand::stateText)
            .field("progFillImage", &heroHand::progFillImage)
            .field("cleanHandMat", &heroHand::cleanHandMat)
            .field("dirtHandMat", &heroHand::dirtHandMat)
            .field("handRender", &heroHand::handRender)
            .field("prog", &heroHand::prog)
            .op("DeactivateTextObject", &heroHand::DeactivateTextObject);
    }

private:
    void ShowRound(int round);
};
