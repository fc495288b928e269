#include "game/finish/girlPrefab.h"

#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"

void girlPrefab::start() {
    myAnim = object().get<engine::Animator>();
}

void girlPrefab::SetAnimationInteger(int value) {
    SetAnim(value);
}

void girlPrefab::StayLeft(bool _useFoot) {
    if (myState == State::right) {
        SetAnim(5);  // walk to the left
        inMove = true;
        useFoot = _useFoot;
        engine::tweens().delayedCall(
            moveTime, [this] { FinishMoveLeft(); }, false, &object());
    } else if (_useFoot != useFoot) {
        useFoot = _useFoot;
        SetAnim(_useFoot ? 2 : 0);
    }
}

void girlPrefab::StayRigght(bool _useFoot) {
    if (myState == State::left) {
        SetAnim(4);  // walk to the right
        inMove = true;
        useFoot = _useFoot;
        engine::tweens().delayedCall(
            moveTime, [this] { FinishMoveRight(); }, false, &object());
    } else if (_useFoot != useFoot) {
        useFoot = _useFoot;
        SetAnim(_useFoot ? 3 : 1);
    }
}

void girlPrefab::FinishMoveLeft() {
    myState = State::left;
    inMove = false;
    SetAnim(useFoot ? 2 : 0);
}

void girlPrefab::FinishMoveRight() {
    myState = State::right;
    inMove = false;
    SetAnim(useFoot ? 3 : 1);
}

void girlPrefab::SetAnim(int value) {
    if (engine::Animator* a = myAnim.get()) a->setInteger("animInt", value);
}
