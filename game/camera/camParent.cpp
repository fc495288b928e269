#include "game/camera/camParent.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/look/Camera.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishChoosePoint.h"
#include "game/finish/finishShooting.h"
#include "game/finish/finishShootingRange.h"
#include "game/flow/gameManager.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/tutorPageUI.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"

namespace {

constexpr float kFpsFlightTime = 1.5f;
constexpr float kXFollowRate = 8.f;
constexpr float kZoomRate = 2.f;
constexpr float kSmoothFollowRate = 4.f;

float lerpAngle(float a, float b, float t) {
    return a + engine::deltaAngle(a, b) * engine::clamp01(t);
}

// Normalised linear blend, the short way round.
glm::quat nlerp(const glm::quat& a, glm::quat b, float t) {
    if (glm::dot(a, b) < 0.f) b = -b;
    const glm::quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                      a.z + (b.z - a.z) * t);
    return glm::normalize(q);
}

}  // namespace

engine::Node* camParent::camNode() const {
    return node().child(0);
}

void camParent::lateUpdate() {
    const float dt = engine::time().deltaTime;
    // In first person the camera point alone places the rig; the run's sway would drag it off.
    if (smoothInChild && !inFinishShoot) {
        const float lead = inputManager::Instance ? inputManager::Instance->floatingXCoef : 0.f;
        const glm::vec3 lp = node().localPosition();
        node().setLocalPosition({lead * 3.f, lp.y, engine::lerp(lp.z, -2.f, dt)});
    }
    if (followPosition) FollowPosition();
    if (followRotation) FollowRotation();
}

void camParent::FollowPosition() {
    if (!followObject) return;
    const float dt = engine::time().deltaTime;
    const glm::vec3 p = followObject->node().position();
    const float x =
        inFinishShoot ? p.x : engine::lerp(target.x, xFollowMultiplier * p.x, dt * kXFollowRate);
    target = {x, p.y, p.z};
    const glm::vec3 own = node().position();
    if (!followXP) target.x = own.x;
    if (!followYP) target.y = own.y;
    if (!followZP) target.z = own.z;
    if (smoothFollow)
        // The physics step, not the frame time, sets the pace (as the rig was tuned).
        node().setPosition(engine::lerp(
            own, target, engine::clamp01(engine::time().fixedDeltaTime * kSmoothFollowRate)));
    else
        node().setPosition(target);
}

void camParent::FollowRotation() {
    if (!followObject) return;
    const glm::quat q = followObject->node().rotation();
    glm::quat goal = q;
    if (!followXR) goal.x = 0.f;
    if (!followYR) goal.y = 0.f;
    if (!followZR) goal.z = 0.f;
    const glm::quat cur = node().rotation();
    const float d = std::min(std::fabs(glm::dot(cur, q)), 1.f);
    const float angle = glm::degrees(2.f * std::acos(d));
    const float rate = engine::lerp(1.f, 11.f, engine::inverseLerp(10.f, 110.f, angle));
    node().setRotation(nlerp(cur, goal, engine::clamp01(rate * engine::time().deltaTime)));
}

void camParent::ZoomLerpUpdate(int _count) {
    engine::Node* cn = camNode();
    if (!cn || !levelManager::Instance || !levelManager::Instance->_gameplaySettingsSo) return;
    const gameplaySettingsSO& s = *levelManager::Instance->_gameplaySettingsSo;
    const float dt = engine::time().deltaTime;
    const float t = engine::inverseLerp(0.f, s.stackCountZoomOut, static_cast<float>(_count));
    const glm::vec3 goalPos = engine::lerp(s.zoomCameraInPos, s.zoomCameraOutPos, t);
    const glm::vec3 goalEul = engine::lerp(s.zoomCameraInEul, s.zoomCameraOutEul, t);
    cn->setLocalPosition(
        engine::lerp(cn->localPosition(), goalPos, engine::clamp01(kZoomRate * dt)));
    const glm::vec3 e = cn->localEuler();
    const float f = kZoomRate * dt;
    cn->setLocalEuler(
        {lerpAngle(e.x, goalEul.x, f), lerpAngle(e.y, goalEul.y, f), lerpAngle(e.z, goalEul.z, f)});
}

void camParent::MoveLocalCam(glm::vec3 _pos, glm::vec3 _eul, float _time) {
    engine::logInfo("MOVE LOC CAM");
    engine::Node* cn = camNode();
    if (!cn) return;
    engine::tweens().moveLocal(cn->object(), _pos, _time);
    engine::tweens().rotateLocal(cn->object(), _eul, _time);
}

void camParent::ChangeToFPS(engine::Node* _camParent) {
    engine::logInfo("CHANGE TO FPS");
    followPosition = false;
    inFps = true;
    followRotation = false;
    fpsParent = _camParent;
    // In first person the load shows on the gun's board; the count label would hang at the edge
    // of the view, cut.
    if (const gameManager* gm = gameManager::Instance.get())
        if (const hero* h = gm->_hero.get(); h && h->textObj) h->textObj->setActive(false);
    engine::Node* cn = camNode();
    if (!_camParent || !cn) return;
    engine::tweens().move(object(), _camParent->position(), kFpsFlightTime);
    engine::tweens().rotate(object(), _camParent->euler(), kFpsFlightTime);
    engine::tweens().moveLocal(cn->object(), glm::vec3(0.f), kFpsFlightTime);
    engine::tweens().rotateLocal(cn->object(), glm::vec3(0.f), kFpsFlightTime).onComplete([this] {
        FinFPSMove();
    });
}

void camParent::FinFPSMove() {
    engine::logInfo("FIN FPS MOVE");
    inFinishShoot = true;
    node().setParent(nullptr, true);
    if (engine::Node* p = fpsParent.get()) {
        node().setPosition(p->position());
        node().setRotation(p->rotation());
        followObject = &p->object();
    }
    followPosition = true;
    followYR = true;
    followRotation = true;
    followXR = true;
    if (levelManager::Instance)
        if (levelPrefab* lp = levelManager::Instance->_levelPrefab.get()) {
            if (finishShootingRange* range = lp->_finishShootingRange.get())
                range->StartControl();
            else if (branchFinish* bf = lp->_branchFinish.get())
                if (finishChoosePoint* fcp = bf->_finishChoosePoint.get())
                    if (finishShooting* fs = fcp->myFS.get()) fs->StartControl();
        }
    if (playerManager::Instance && playerManager::Instance->mainLevel <= 1 && uiManager::Instance)
        if (tutorPageUI* tut = uiManager::Instance->_tutorPageUi.get()) tut->ActivetShootTutor();
}

void camParent::ChangeFOV(float _fov, float _time) {
    startRoutine(FovChanging(_fov, _time));
}

engine::Routine camParent::FovChanging(float fov, float time) {
    engine::Node* cn = camNode();
    engine::Ref<engine::Camera> c = cn ? cn->object().get<engine::Camera>() : nullptr;
    if (!c) co_return;
    const float start = c->fieldOfView;
    float timer = 0.f;
    while (timer < time) {
        timer += engine::time().deltaTime;
        if (!c) co_return;
        c->fieldOfView = engine::lerp(start, fov, engine::inverseLerp(0.f, time, timer));
        co_await engine::nextFrame();
    }
    if (c) c->fieldOfView = fov;
}

void camParent::ActivateConfetti() {
    if (confettiObj) confettiObj->setActive(true);
}
