#include "game/flow/uiManager.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/hapticManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/soundManager.h"

namespace {
void LightPulse() {
    if (hapticManager* h = hapticManager::Instance.get()) h->LightHaptic();
    playSound("button");
}
}  // namespace

void uiManager::awake() {
    Instance = this;
    if (upPanelObj) _upPanelUi = upPanelObj->get<upPanelUI>();
    if (chooseFinishObj) _chooseFinishTapUi = chooseFinishObj->get<chooseFinishTapUI>();
}

void uiManager::SetStartValues() {
    SetActive(upPanelObj, true);
    SetActive(winPageObj, false);
    SetActive(loosePageObj, false);
    SetActive(sightObj, false);
    SetActive(chooseFinishObj, false);
    if (_upPanelUi) _upPanelUi->Init();
    const int level = playerManager::Instance->mainLevel;
    if ((level == 0 || level == 1) && _tutorPageUi) _tutorPageUi->ActivetRunTutor();
    startRoutine(ActivatePageWithScale(startPageObj, 0.5f));
}

void uiManager::PressStartButton() {
    LightPulse();
    SetActive(startPageObj, false);
    if (_tutorPageUi && _tutorPageUi->runTutorIsActive) _tutorPageUi->DeactivateRunTutor();
    OnPressStart.fire();
}

void uiManager::PressContinueButton() {
    LightPulse();
    OnPressContinue.fire();
}

void uiManager::PressRestartButton() {
    LightPulse();
    OnPressRestart.fire();
}

void uiManager::ActivateWinPage() {
    playerManager& pm = *playerManager::Instance;
    pm.mainLevel = engine::addClamped(pm.mainLevel, 1);
    pm.SaveValues();
    SetActive(winPageObj, true);
}

void uiManager::ActivateLoosePage() {
    SetActive(loosePageObj, true);
}

void uiManager::ActivateChooseFinish() {
    SetActive(chooseFinishObj, true);
    if (_chooseFinishTapUi) _chooseFinishTapUi->StartWork();
}

void uiManager::SetActive(const engine::Ref<engine::Object>& obj, bool on) {
    if (engine::Object* o = obj.get()) o->setActive(on);
}

engine::Routine uiManager::ActivatePageWithScale(engine::Ref<engine::Object> page, float time) {
    if (!page) co_return;
    float timer = 0.f;
    page->node().setLocalScale(glm::vec3(0.f));
    page->setActive(true);
    while (timer < time) {
        timer += engine::time().deltaTime;
        if (!page) co_return;
        page->node().setLocalScale(glm::vec3(engine::clamp01(timer / time)));
        co_await engine::nextFrame();
    }
    if (page) page->node().setLocalScale(glm::vec3(1.f));
}
