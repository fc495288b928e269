#include "game/flow/ScreenshoterInput.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"

void ScreenshoterInput::awake() {
    if (Instance && Instance.get() != this) {
        duplicate_ = true;
        engine::scene().destroy(object());
        return;
    }
    Instance = this;
    object().setDontDestroyOnLoad(true);
    keyDownEvent = engine::EventHook{};
}

void ScreenshoterInput::update() {
    if (!duplicate_ && engine::input().keyDown("C")) keyDownEvent.invoke();
}

void ScreenshoterInput::onDestroy() {
    keyDownEvent.clear();
}
