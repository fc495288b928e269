#include "game/hero/banknot.h"

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/flow/gameManager.h"
#include "game/hero/hero.h"

namespace {

constexpr float kMoveTime = 0.35f;      // rise, slide, hop, fly-out, return, flip
constexpr float kMatSwapDelay = 0.15f;  // a flipping banknote changes colour in mid-air
constexpr float kFlipHop = 3.f;
constexpr float kCutMass = 10.f;
constexpr float kCutLifetime = 2.f;
const glm::vec3 kHalfTurn{0.f, 0.f, 180.f};

hero* theHero() {
    gameManager* gm = gameManager::Instance.get();
    return gm ? gm->_hero.get() : nullptr;
}

int heroCount() {
    hero* h = theHero();
    return h ? h->count() : 0;
}

}  // namespace

glm::vec3 banknot::slot() const {
    return {0.f, static_cast<float>(myStackNumb) * hero::settings().banknotHeight, 0.f};
}

// ---- Currency flip --------------------------------------------------------------------------

void banknot::MakeCurrencyVisualChange(const engine::MaterialRef& _mat, float, float) {
    nextMat = _mat;
    myLocPos = slot();
    mt = kMoveTime;
    const int n = heroCount();
    const float d = kMoveTime * engine::inverseLerp(static_cast<float>(n), 0.f,
                                                    static_cast<float>(myStackNumb));
    nextArrNumb = n - 1 - myStackNumb;
    nextLocPos = {0.f, static_cast<float>(nextArrNumb) * hero::settings().banknotHeight, 0.f};
    engine::tweens().delayedCall(
        d, [this] { FlipMove(); }, true, &object());
}

void banknot::FlipMove() {
    const glm::vec3 pts[2] = {nextLocPos + glm::vec3(0.f, kFlipHop, 0.f), nextLocPos};
    engine::tweens().path(object(), pts, 2, mt, true).setEase(engine::Ease::InOutSine);
    engine::tweens().rotateLocal(object(), kHalfTurn, mt).onComplete([this] {
        node().setLocalEuler(glm::vec3(0.f));
        myStackNumb = nextArrNumb;
        if (hero* h = theHero(); h && h->inCarusel) h->inCarusel = false;
    });
    engine::invokeLater(*this, "ChangeMat", kMatSwapDelay);
}

void banknot::ChangeMat() {
    if (myR) myR->setMaterial(nextMat);
}

void banknot::ChangeMat(const engine::MaterialRef& _mat) {
    if (myR) myR->setMaterial(_mat);
}

// ---- Rise and slide -------------------------------------------------------------------------

void banknot::StackMultMove(float _del, int _sn) {
    myStackNumb = _sn;
    inMove = true;
    myLocPos = slot();
    engine::tweens().delayedCall(
        _del, [this] { RiseMove(); }, true, &object());
}

void banknot::RiseMove() {
    engine::tweens()
        .moveLocal(object(), myLocPos, kMoveTime)
        .setEase(engine::Ease::InOutSine)
        .onComplete([this] { inMove = false; });
    engine::tweens().rotateLocal(object(), kHalfTurn, kMoveTime);
}

void banknot::ShiftThisBanknot(int _stackNumb, float _delay) {
    inMove = true;
    myStackNumb = _stackNumb;
    engine::tweens().delayedCall(
        _delay, [this] { SlideMove(); }, true, &object());
}

void banknot::SlideMove() {
    // The slot is taken now, in whatever container the banknote sits in by then.
    myLocPos = slot();
    engine::tweens()
        .moveLocal(object(), myLocPos, kMoveTime)
        .setEase(engine::Ease::InOutSine)
        .onComplete([this] { inMove = false; });
}

// ---- Leaving the stack ----------------------------------------------------------------------

void banknot::DeleteLikeRange(float _delay) {
    inMove = true;
    myLocPos = glm::vec3(0.f);
    engine::tweens().delayedCall(
        _delay, [this] { HopMove(); }, true, &object());
}

void banknot::HopMove() {
    const glm::vec3 pts[2] = {node().localPosition() + glm::vec3(0.f, 1.f, 0.f), glm::vec3(0.f)};
    engine::tweens()
        .path(object(), pts, 2, kMoveTime, true)
        .setEase(engine::Ease::InOutSine)
        .onComplete([this] { engine::scene().destroy(object()); });
}

void banknot::DeleteLikeStack(float) {
    engine::scene().destroy(object());
}

void banknot::CutBanknot(float _delay) {
    engine::tweens().delayedCall(
        _delay, [this] { Fall(); }, true, &object());
}

void banknot::Fall() {
    object().add<engine::Rigidbody>().mass = kCutMass;
    DelayDestroy(kCutLifetime);
}

void banknot::DelayDestroy(float _delay) {
    engine::tweens().delayedCall(
        _delay, [this] { engine::scene().destroy(object()); }, true, &object());
}

void banknot::MoveMeOutAndDestroy() {
    myLocPos = slot();
    nextLocPos = {-4.f, myLocPos.y + 4.f, 0.f};
    engine::tweens().moveLocal(object(), nextLocPos, kMoveTime).setEase(engine::Ease::InOutSine);
    engine::tweens().rotateLocal(object(), kHalfTurn, kMoveTime).onComplete([this] {
        engine::scene().destroy(object());
    });
}

void banknot::MoveToMyPlace() {
    myLocPos = slot();
    engine::tweens().moveLocal(object(), myLocPos, kMoveTime).setEase(engine::Ease::InOutSine);
    engine::tweens().rotateLocal(object(), kHalfTurn, kMoveTime);
}
