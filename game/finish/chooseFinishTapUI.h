#pragma once
// The branch chooser page: an arrow swings between -60 and +60 degrees and the first tap stops
// it; the sector it points at decides the branch.
#include "engine/core/Event.h"
#include "engine/data/Reflect.h"

class chooseFinishTapUI : public engine::Component {
    ENGINE_COMPONENT(chooseFinishTapUI)
public:
    enum class Decision { home = 0, bar = 1, hospital = 2 };

    // ---- Authored ---------------------------------------------------------------------------
    engine::Ref<engine::Node> arrTr;  // turns about its local z axis
    float moveSpeed = 0.f;            // degrees per second

    // ---- Run-time state ---------------------------------------------------------------------
    bool isWorking = false;
    bool positive = false;  // true while the angle decreases
    Decision myDecision = Decision::home;
    engine::Event<Decision> OnChooseFinal;
    // A decision made while nobody listened yet; the choice point takes it when it subscribes.
    bool undelivered = false;

    void update() override;

    void StartWork();
    void StopChoosing();
    void DelayDeactivate();
    // The decision for an arrow at local z angle `a` in [0, 360).
    static Decision DecisionAt(float a);

    template <class R>
    static void reflect(R& r) {
        r.field("arrTr", &chooseFinishTapUI::arrTr)
            .field("moveSpeed", &chooseFinishTapUI::moveSpeed)
            .field("isWorking", &chooseFinishTapUI::isWorking)
            .field("positive", &chooseFinishTapUI::positive)
            .field("myDecision", &chooseFinishTapUI::myDecision)
            .field("undelivered", &chooseFinishTapUI::undelivered)
            .op("StartWork", &chooseFinishTapUI::StartWork)
            .op("StopChoosing", &chooseFinishTapUI::StopChoosing)
            .op("DelayDeactivate", &chooseFinishTapUI::DelayDeactivate);
    }
};
ENGINE_ENUM_NAMES(chooseFinishTapUI::Decision, "home", "bar", "hospital")
