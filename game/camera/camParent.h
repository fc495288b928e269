#pragma once
// The camera rig: follows its target after every frame, carries the camera node (its first
// child) whose framing zooms out with the stack, flies to first person for the shooting finishes
// and switches on the win confetti.
#include <glm/glm.hpp>

#include "engine/data/Reflect.h"

class camParent : public engine::Component {
    ENGINE_COMPONENT(camParent)
public:
    // ---- Authored ---------------------------------------------------------------------------
    float xFollowMultiplier = 1.f;
    engine::Ref<engine::Object> followObject;
    engine::Ref<engine::Object> confettiObj;
    bool followPosition = false;
    bool followXP = false;
    bool followYP = false;
    bool followZP = false;
    bool followRotation = false;
    bool followXR = false;
    bool followYR = false;
    bool followZR = false;
    bool smoothInChild = false;
    bool smoothFollow = false;

    // ---- Run-time state ---------------------------------------------------------------------
    bool inFinishShoot = false;
    engine::Ref<engine::Node> fpsParent;
    bool inFps = false;
    glm::vec3 target{0.f};

    void lateUpdate() override;  // the follow step

    void ZoomLerpUpdate(int _count);
    void MoveLocalCam(glm::vec3 _pos, glm::vec3 _eul, float _time);
    void ChangeToFPS(engine::Node* _camParent);
    void ChangeFOV(float _fov, float _time);
    void ActivateConfetti();
    void FinFPSMove();

    engine::Node* camNode() const;  // the rig's first child, holding the camera

    template <class R>
    static void reflect(R& r) {
        r.field("xFollowMultiplier", &camParent::xFollowMultiplier)
            .field("followObject", &camParent::followObject)
            .field("confettiObj", &camParent::confettiObj)
            .field("followPosition", &camParent::followPosition)
            .field("followXP", &camParent::followXP)
            .field("followYP", &camParent::followYP)
            .field("followZP", &camParent::followZP)
            .field("followRotation", &camParent::followRotation)
            .field("followXR", &camParent::followXR)
            .field("followYR", &camParent::followYR)
            .field("followZR", &camParent::followZR)
            .field("smoothInChild", &camParent::smoothInChild)
            .field("smoothFollow", &camParent::smoothFollow)
            .field("inFinishShoot", &camParent::inFinishShoot)
            .field("fpsParent", &camParent::fpsParent)
            .field("inFps", &camParent::inFps)
            .field("target", &camParent::target)
            .op("ActivateConfetti", &camParent::ActivateConfetti);
    }

private:
    void FollowPosition();
    void FollowRotation();
    engine::Routine FovChanging(float fov, float time);
};
