#include "game/camera/ikAnimTransiction.h"

// Effector names of the solver's body rig.
void ikAnimTransiction::update() {
    if (!myIK) return;
    engine::IkSolver& ik = *myIK;
    ik.setPositionWeight("body", bodyPosWeight);
    ik.setPositionWeight("leftFoot", footLPosWeight);
    ik.setRotationWeight("leftFoot", foolLRotWeight);
    ik.setPositionWeight("rightFoot", footRPosWeight);
    ik.setRotationWeight("rightFoot", foolRRotWeight);
    ik.setPositionWeight("leftHand", handLPosWeight);
    ik.setRotationWeight("leftHand", handLRotWeight);
    ik.setPositionWeight("rightHand", handRPosWeight);
    ik.setRotationWeight("rightHand", handRRotWeight);
}
