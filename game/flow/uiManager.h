#pragma once
// Owns the screen pages: start page, top panel, win and lose pages, crosshair, branch chooser and
// tutorials. Relays the page buttons as three events and saves the advanced level counter when
// the win page is shown.
#include "engine/core/Event.h"
#include "engine/data/Reflect.h"
#include "game/finish/chooseFinishTapUI.h"
#include "game/flow/tutorPageUI.h"
#include "game/flow/upPanelUI.h"

class uiManager : public engine::Component {
    ENGINE_COMPONENT(uiManager)
public:
    static inline engine::Ref<uiManager> Instance;
    engine::Event<> OnPressStart;
    engine::Event<> OnPressContinue;
    engine::Event<> OnPressRestart;
    engine::Ref<engine::Object> upPanelObj;
    engine::Ref<upPanelUI> _upPanelUi;
    engine::Ref<engine::Object> winPageObj;
    engine::Ref<engine::Object> startPageObj;
    engine::Ref<engine::Object> loosePageObj;
    engine::Ref<engine::Object> sightObj;
    engine::Ref<engine::Object> chooseFinishObj;
    engine::Ref<chooseFinishTapUI> _chooseFinishTapUi;
    engine::Ref<tutorPageUI> _tutorPageUi;

    void awake() override;

    void SetStartValues();
    void PressStartButton();
    void PressContinueButton();
    void PressRestartButton();
    void ActivateWinPage();
    void ActivateLoosePage();
    void ActivateChooseFinish();

    template <class R>
    static void reflect(R& r) {
        r.field("upPanelObj", &uiManager::upPanelObj)
            .field("_upPanelUi", &uiManager::_upPanelUi)
            .field("winPageObj", &uiManager::winPageObj)
            .field("startPageObj", &uiManager::startPageObj)
            .field("loosePageObj", &uiManager::loosePageObj)
            .field("sightObj", &uiManager::sightObj)
            .field("chooseFinishObj", &uiManager::chooseFinishObj)
            .field("_chooseFinishTapUi", &uiManager::_chooseFinishTapUi)
            .field("_tutorPageUi", &uiManager::_tutorPageUi)
            .op("SetStartValues", &uiManager::SetStartValues)
            .op("PressStartButton", &uiManager::PressStartButton)
            .op("PressContinueButton", &uiManager::PressContinueButton)
            .op("PressRestartButton", &uiManager::PressRestartButton)
            .op("ActivateWinPage", &uiManager::ActivateWinPage)
            .op("ActivateLoosePage", &uiManager::ActivateLoosePage)
            .op("ActivateChooseFinish", &uiManager::ActivateChooseFinish);
    }

private:
    static void SetActive(const engine::Ref<engine::Object>& obj, bool on);
    engine::Routine ActivatePageWithScale(engine::Ref<engine::Object> page, float time);
};
