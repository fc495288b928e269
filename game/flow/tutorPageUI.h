#pragma once
// The run and shooting tutorials shown on the first two levels.
#include "engine/data/Reflect.h"

class tutorPageUI : public engine::Component {
    ENGINE_COMPONENT(tutorPageUI)
public:
    bool runTutorIsActive = false;
    bool shootTutorIsActive = false;
    engine::Ref<engine::Object> runTutorObj;
    engine::Ref<engine::Object> shootTutorObj;

    void ActivetRunTutor();
    void DeactivateRunTutor();
    void ActivetShootTutor();
    void DeactivateShootTutor();

    template <class R>
    static void reflect(R& r) {
        r.field("runTutorIsActive", &tutorPageUI::runTutorIsActive)
            .field("shootTutorIsActive", &tutorPageUI::shootTutorIsActive)
            .field("runTutorObj", &tutorPageUI::runTutorObj)
            .field("shootTutorObj", &tutorPageUI::shootTutorObj)
            .op("ActivetRunTutor", &tutorPageUI::ActivetRunTutor)
            .op("DeactivateRunTutor", &tutorPageUI::DeactivateRunTutor)
            .op("ActivetShootTutor", &tutorPageUI::ActivetShootTutor)
            .op("DeactivateShootTutor", &tutorPageUI::DeactivateShootTutor);
    }
};
