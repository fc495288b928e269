#include "game/flow/tutorPageUI.h"

namespace {
void Show(const engine::Ref<engine::Object>& obj, bool on) {
    if (engine::Object* o = obj.get()) o->setActive(on);
}
}  // namespace

void tutorPageUI::ActivetRunTutor() {
    Show(runTutorObj, true);
    runTutorIsActive = true;
}

void tutorPageUI::DeactivateRunTutor() {
    Show(runTutorObj, false);
    runTutorIsActive = false;
}

void tutorPageUI::ActivetShootTutor() {
    Show(shootTutorObj, true);
    shootTutorIsActive = true;
}

void tutorPageUI::DeactivateShootTutor() {
    Show(shootTutorObj, false);
    shootTutorIsActive = false;
}
