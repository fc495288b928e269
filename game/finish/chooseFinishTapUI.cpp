/*
 * Swings the chooser's arrow while isWorking is set and turns a press into a branch. StartWork
 * raises the flag; update then moves the arrow, ticks when it changes sector and calls
 * StopChoosing on a press. StopChoosing fires OnChooseFinal or, with no listener yet, sets
 * undelivered so that the choice point can collect myDecision later. The tick and the final
 * decision both go through DecisionAt, so they agree on the sector borders.
 */
#include "game/finish/chooseFinishTapUI.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/flow/soundManager.h"

namespace {

constexpr float kSwing = 60.f;
constexpr float kBarHalfWidth = 23.f;
constexpr float kHideDelay = 0.5f;

// The arrow's angle as the engine reports it, in [0, 360), rid of the last bits that a trip
// through the node's rotation adds, so that an arrow set to 23 degrees reads 23.
float arrowAngle(const engine::Node& arrow) {
    // A reading of 359.9996 rounds to 360, which the next line folds back to 0.
    const float a = std::round(arrow.localEuler().z * 1000.f) / 1000.f;
    return a >= 360.f ? a - 360.f : a;
}

}  // namespace

void chooseFinishTapUI::update() {
    if (!isWorking || !arrTr) return;
    float a = arrowAngle(*arrTr);
    const float step = moveSpeed * engine::time().deltaTime;
    if (positive) {
        // Angles are read back in [0, 360): an arrow moved to -1 reads 359 next frame, so its
        // lower limit becomes 300 instead of -60.
        const float lower = a > 180.f ? 360.f - kSwing : -kSwing;
        if (a > lower)
            a -= step;
        else
            positive = false;
    } else {
        // Above 180 the limit of 360 lets the arrow climb through 0, after which the limit is 60.
        const float upper = a > 180.f ? 360.f : kSwing;
        if (a < upper)
            a += step;
        else
            positive = true;
    }
    // A tick each time the arrow moves onto another branch.
    if (DecisionAt(a) != DecisionAt(arrowAngle(*arrTr))) playSound("chooserTick");
    glm::vec3 e = arrTr->localEuler();
    e.z = a;
    arrTr->setLocalEuler(e);
    if (engine::input().pointerDown()) StopChoosing();
}

void chooseFinishTapUI::StartWork() {
    isWorking = true;
}

void chooseFinishTapUI::StopChoosing() {
    isWorking = false;
    const float a = arrTr ? arrowAngle(*arrTr) : 0.f;
    engine::logInfo("STOP CHOOSING {}", a);
    myDecision = DecisionAt(a);
    playSound("decision");
    if (OnChooseFinal.empty())
        undelivered = true;
    else
        OnChooseFinal.fire(myDecision);
    engine::tweens().delayedCall(
        kHideDelay, [this] { DelayDeactivate(); }, true, &object());
}

void chooseFinishTapUI::DelayDeactivate() {
    object().setActive(false);
}

chooseFinishTapUI::Decision chooseFinishTapUI::DecisionAt(float a) {
    // 337 gives hospital, 338 and 22 give bar, 23 gives home; update also passes values such as -1
    // or 361, and both give bar.
    if (a > 180.f) return a > 360.f - kBarHalfWidth ? Decision::bar : Decision::hospital;
    if (a > 0.f && a < kBarHalfWidth) return Decision::bar;
    if (a >= kBarHalfWidth) return Decision::home;
    return Decision::bar;
}
