#pragma once
// A figure of a shooting finish with a left and a right stance; it walks between them and may
// stand on one foot. The walks end on their own after the authored clip length.
#include "engine/anim/Animator.h"
#include "engine/data/Reflect.h"

class girlPrefab : public engine::Component {
    ENGINE_COMPONENT(girlPrefab)
public:
    enum class State { left = 0, right = 1 };

    bool useFoot = false;
    bool inMove = false;
    engine::Ref<engine::Animator> myAnim;  // taken from its own object on the first frame
    State myState = State::left;
    float moveTime =
        1.f;  // authored: length of the walk clips, whose end calls FinishMoveLeft/Right

    void start() override;

    void SetAnimationInteger(int value);
    void StayLeft(bool _useFoot);
    void StayRigght(bool _useFoot);
    void FinishMoveLeft();
    void FinishMoveRight();

    template <class R>
    static void reflect(R& r) {
        r.field("useFoot", &girlPrefab::useFoot)
            .field("inMove", &girlPrefab::inMove)
            .field("myState", &girlPrefab::myState)
            .field("moveTime", &girlPrefab::moveTime)
            .op("SetAnimationInteger", &girlPrefab::SetAnimationInteger)
            .op("StayLeft", &girlPrefab::StayLeft)
            .op("StayRigght", &girlPrefab::StayRigght)
            .op("FinishMoveLeft", &girlPrefab::FinishMoveLeft)
            .op("FinishMoveRight", &girlPrefab::FinishMoveRight);
    }

private:
    void SetAnim(int value);
};
ENGINE_ENUM_NAMES(girlPrefab::State, "left", "right")
