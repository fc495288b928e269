#include "game/flow/hiddenMenu.h"

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/playerManager.h"

namespace {
void Show(const engine::Ref<engine::Object>& obj, bool on) {
    if (engine::Object* o = obj.get()) o->setActive(on);
}
}  // namespace

void hiddenMenu::awake() {
    if (hiddenMenu* first = Instance.get(); first && first != this) {
        duplicate_ = true;
        object().setActive(false);
        engine::scene().destroy(object());
        first->StayOnTop();
        return;
    }
    Instance = this;
    object().setDontDestroyOnLoad(true);
    _canvas = object().get<engine::Canvas>();
    for (engine::Object* o = object().parent(); !_canvas && o; o = o->parent())
        _canvas = o->get<engine::Canvas>();
    curLevel = 1;
}

void hiddenMenu::update() {
    if (duplicate_ || !useHand) return;
    const engine::Input& in = engine::input();
    if (in.pointerDown()) {
        if (!myHand && handPrefab) {
            engine::Object& hand = handPrefab.spawn(&node());
            hand.node().setLocalScale(glm::vec3(1.f));
            myHand = &hand;
            PlaceHand();
        }
        pressed = true;
    }
    if (in.pointerHeld() && myHand && pressed) PlaceHand();
    if (in.pointerUp() && pressed) {
        pressed = false;
        if (myHand) engine::scene().destroy(*myHand);
        myHand.reset();
    }
}

void hiddenMenu::PressHiddenMenuButton() {
    Show(hiddenPanel, true);
    if (handToggle) handToggle->setIsOn(useHand);
}

void hiddenMenu::LevelToggleValueChange() {
    chooseLevel = levelToggle && levelToggle->isOn;
    ShowLevel();
    Show(levelChooseObj, chooseLevel);
}

void hiddenMenu::PressUpLevelChoose() {
    const int count =
        _levelProgressionSo ? static_cast<int>(_levelProgressionSo->allLevelsMain.size()) : 0;
    if (curLevel + 1 > count) return;
    curLevel += 1;
    ShowLevel();
}

void hiddenMenu::PressDownLevelChoose() {
    if (curLevel - 1 <= 0) return;
    curLevel -= 1;
    ShowLevel();
}

void hiddenMenu::PressConfirmButton() {
    useHand = handToggle && handToggle->isOn;
    Show(hiddenPanel, false);
    if (chooseLevel) {
        if (playerManager* pm = playerManager::Instance.get()) {
            pm->mainLevel = curLevel - 1;
            pm->SaveValues();
        }
        engine::scene().requestLoad(engine::scene().name());
    }
    if (!useHand && myHand) {
        engine::scene().destroy(*myHand);
        myHand.reset();
    }
}

// A kept root would sit below the screens of the freshly loaded scene; the menu's button must
// stay reachable above the full-screen start button.
void hiddenMenu::StayOnTop() {
    engine::Scene& scene = object().scene();
    scene.detachRoot(object());
    scene.attachRoot(object());
}

void hiddenMenu::ShowLevel() {
    if (levelText) levelText->text = fmt::format("{}", curLevel);
}

// The canvas centre is the origin of the hand's local position.
void hiddenMenu::PlaceHand() {
    const engine::Input& in = engine::input();
    const glm::vec2 screen = in.screenSize();
    const glm::vec2 canvas = _canvas ? _canvas->size() : screen;
    const glm::vec2 p = in.pointerPosition();
    myHand->node().setLocalPosition(
        {(p.x / screen.x - 0.5f) * canvas.x, (p.y / screen.y - 0.5f) * canvas.y, 0.f});
}
