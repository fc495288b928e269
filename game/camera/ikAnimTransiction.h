#pragma once
// Feeds animated weights into a character's full-body IK solver every frame.
#include "engine/anim/IkSolver.h"
#include "engine/data/Reflect.h"

class ikAnimTransiction : public engine::Component {
    ENGINE_COMPONENT(ikAnimTransiction)
public:
    float bodyPosWeight = 0.f;
    float footLPosWeight = 0.f;
    float foolLRotWeight = 0.f;
    float footRPosWeight = 0.f;
    float foolRRotWeight = 0.f;
    float handLPosWeight = 0.f;
    float handLRotWeight = 0.f;
    float handRPosWeight = 0.f;
    float handRRotWeight = 0.f;
    engine::Ref<engine::IkSolver> myIK;  // authored

    void update() override;

    template <class R>
    static void reflect(R& r) {
        r.field("bodyPosWeight", &ikAnimTransiction::bodyPosWeight)
            .field("footLPosWeight", &ikAnimTransiction::footLPosWeight)
            .field("foolLRotWeight", &ikAnimTransiction::foolLRotWeight)
            .field("footRPosWeight", &ikAnimTransiction::footRPosWeight)
            .field("foolRRotWeight", &ikAnimTransiction::foolRRotWeight)
            .field("handLPosWeight", &ikAnimTransiction::handLPosWeight)
            .field("handLRotWeight", &ikAnimTransiction::handLRotWeight)
            .field("handRPosWeight", &ikAnimTransiction::handRPosWeight)
            .field("handRRotWeight", &ikAnimTransiction::handRRotWeight)
            .field("myIK", &ikAnimTransiction::myIK);
    }
};
