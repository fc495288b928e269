#pragma once
// The developer panel behind a hidden button: jump to any main level, and show a hand picture
// under the finger for recording play. Lives across scene reloads; later copies remove themselves.
#include "engine/data/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "game/data/levelProgressionSO.h"

class hiddenMenu : public engine::Component {
    ENGINE_COMPONENT(hiddenMenu)
public:
    static inline engine::Ref<hiddenMenu> Instance;
    engine::Ref<engine::Object> hiddenPanel;
    engine::Ref<engine::Toggle> handToggle;
    engine::Ref<engine::Toggle> levelToggle;
    engine::Ref<engine::TextLabel> levelText;
    engine::Ref<engine::Object> levelChooseObj;
    bool useHand = false;
    bool chooseLevel = false;
    engine::Prefab handPrefab;
    engine::Asset<levelProgressionSO> _levelProgressionSo;
    engine::Ref<engine::Object> myHand;
    bool pressed = false;
    engine::Ref<engine::Canvas> _canvas;
    int curLevel = 1;

    void awake() override;
    void update() override;

    void PressHiddenMenuButton();
    void LevelToggleValueChange();
    void PressUpLevelChoose();
    void PressDownLevelChoose();
    void PressConfirmButton();

    template <class R>
    static void reflect(R& r) {
        r.field("hiddenPanel", &hiddenMenu::hiddenPanel)
            .field("handToggle", &hiddenMenu::handToggle)
            .field("levelToggle", &hiddenMenu::levelToggle)
            .field("levelText", &hiddenMenu::levelText)
            .field("levelChooseObj", &hiddenMenu::levelChooseObj)
            .field("useHand", &hiddenMenu::useHand)
            .field("chooseLevel", &hiddenMenu::chooseLevel)
            .field("handPrefab", &hiddenMenu::handPrefab)
            .field("_levelProgressionSo", &hiddenMenu::_levelProgressionSo)
            .field("myHand", &hiddenMenu::myHand)
            .field("pressed", &hiddenMenu::pressed)
            .field("_canvas", &hiddenMenu::_canvas)
            .field("curLevel", &hiddenMenu::curLevel)
            .op("PressHiddenMenuButton", &hiddenMenu::PressHiddenMenuButton)
            .op("LevelToggleValueChange", &hiddenMenu::LevelToggleValueChange)
            .op("PressUpLevelChoose", &hiddenMenu::PressUpLevelChoose)
            .op("PressDownLevelChoose", &hiddenMenu::PressDownLevelChoose)
            .op("PressConfirmButton", &hiddenMenu::PressConfirmButton);
    }

private:
    bool duplicate_ = false;  // a later copy that is removing itself
    void StayOnTop();
    void ShowLevel();
    void PlaceHand();
};
