#include "game/flow/inputManager.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneContext.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/uiManager.h"

namespace {
constexpr float kTrailRate = 6.f;     // how fast the trailing point catches up with the finger
constexpr float kReleaseRate = 4.f;   // how fast the camera sway settles once the finger is up
constexpr float kAimHintDrag = 24.f;  // pixels of drag that count as aiming
}  // namespace

void inputManager::awake() {
    Instance = this;
}

void inputManager::update() {
    const gameManager* gm = gameManager::Instance.get();
    if (!gm || gm->myState != gameManager::State::play) return;
    const engine::Input& in = engine::input();
    const float dt = engine::time().deltaTime;

    if (in.pointerDown() && !pressed) {
        startPos = in.pointerPosition();
        floatingStartPos = in.pointerPosition();
        pressed = true;
        if (uiManager* ui = uiManager::Instance.get())
            if (tutorPageUI* tutor = ui->_tutorPageUi.get()) {
                if (tutor->runTutorIsActive) tutor->DeactivateRunTutor();
                if (tutor->shootTutorIsActive) tutor->DeactivateShootTutor();
            }
        OnStartTouch.fire();
    }
    if (in.pointerHeld() && pressed) {
        dragPos = in.pointerPosition();
        raznica = dragPos - startPos;
        OnHorTouch.fire(SteeringOf(raznica.x));
        floatingRaznica = dragPos - floatingStartPos;
        floatingStartPos += (dragPos - floatingStartPos) * engine::clamp01(dt * kTrailRate);
        floatingXCoef = SteeringOf(floatingRaznica.x);
        OnShooterTouch.fire(raznica);
        // A finger already down when the aim hint appears starts aiming without a new touch.
        if (glm::length(raznica) > kAimHintDrag) HideShootTutor();
    }
    if (in.pointerUp() && pressed) ResetInput();
    if (!pressed) floatingXCoef = engine::lerp(floatingXCoef, 0.f, dt * kReleaseRate);
}

void inputManager::HideShootTutor() {
    uiManager* ui = uiManager::Instance.get();
    tutorPageUI* tutor = ui ? ui->_tutorPageUi.get() : nullptr;
    if (tutor && tutor->shootTutorIsActive) tutor->DeactivateShootTutor();
}

void inputManager::ResetRaznica() {
    startPos = dragPos;
}

void inputManager::ResetInput() {
    startPos = dragPos = raznica = glm::vec2(0.f);
    pressed = false;
    OnStopTouch.fire();
}

// A drag of a screen width divided by the settings' divider is full steering either way.
float inputManager::SteeringOf(float dragX) const {
    const float w = engine::input().screenSize().x;
    const float d = levelManager::Instance->_gameplaySettingsSo->widthScreenDivider;
    return engine::lerp(-1.f, 1.f, engine::inverseLerp(-w / d, w / d, dragX));
}
