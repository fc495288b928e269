#pragma once
// A stair step: the bottom of the stack stays behind as the step and the hero climbs onto it; a
// stack too short for the step stops the hero and ends the level. The ladder kind starts the
// ladder finish instead.
#include "engine/data/Reflect.h"
#include "engine/data/TrackPath.h"

class stepTrigger : public engine::Component {
    ENGINE_COMPONENT(stepTrigger)
public:
    enum class StepType { cut = 0, ladder = 1 };

    engine::Ref<engine::Node> _parent;
    StepType myStepType = StepType::cut;
    engine::Ref<engine::Node> _model;
    engine::TrackPath myPath;
    int myHeightCount = 0;
    bool alreadyCut = false;

    void start() override;
    void onTriggerEnter(engine::Object& other) override;

    template <class R>
    static void reflect(R& r) {
        r.field("_parent", &stepTrigger::_parent)
            .field("myStepType", &stepTrigger::myStepType)
            .field("_model", &stepTrigger::_model)
            .field("myPath", &stepTrigger::myPath)
            .field("myHeightCount", &stepTrigger::myHeightCount)
            .field("alreadyCut", &stepTrigger::alreadyCut);
    }

private:
    void CutStep();
    void StartLadder();
    void WorldPath(engine::TrackPath& out) const;
};
ENGINE_ENUM_NAMES(stepTrigger::StepType, "cut", "ladder")
