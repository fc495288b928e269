#include "game/hero/hero.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/camera/camParent.h"
#include "game/flow/gameManager.h"
#include "game/flow/inputManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/levelStats.h"
#include "game/flow/uiManager.h"
#include "game/hero/banknot.h"
#include "game/hero/heroHand.h"

namespace {

constexpr float kWinDelay = 1.f;
constexpr float kLooseDelay = 0.5f;
constexpr float kGateDriftRate = 5.f;
constexpr float kEscalatorSettleRate = 8.f;
constexpr float kLimitEaseTime = 0.5f;
constexpr int kBendMinCount = 151;
constexpr int kStackReserve = 1024;  // room for a tall stack without regrowing mid-run

// A fresh game keeps no routine frames, so the first pickup's scale-up or a shop's force field
// would make one in play: the load keeps a few of each size the game's routines come in.
constexpr std::size_t kLargestRoutineFrame = 1024;
constexpr std::size_t kRoutineFramesEach = 8;

const char* stateName(hero::State s) {
    const auto& names = engine::EnumNames<hero::State>::names;
    const auto i = static_cast<std::size_t>(s);
    return i < names.size() ? names[i] : "?";
}

}  // namespace

// ---- Shared helpers ---------------------------------------------------------------------------

const gameplaySettingsSO& hero::settings() {
    return *levelManager::Instance->_gameplaySettingsSo;
}

camParent* hero::cam() {
    gameManager* gm = gameManager::Instance.get();
    return gm ? gm->_camParent.get() : nullptr;
}

glm::vec3 hero::slot(int stackNumb) const {
    return {0.f, static_cast<float>(stackNumb) * settings().banknotHeight, 0.f};
}

// ---- Lifecycle --------------------------------------------------------------------------------

void hero::awake() {
    myBanknots.clear();
    myBanknots.reserve(kStackReserve);
    heroXFlyPoints.clear();
    heroXFlyPoints.reserve(11);
    leanMain_.at.reserve(kStackReserve);
    leanSecond_.at.reserve(kStackReserve);
    leanMain_.curve = leanSecond_.curve = bendCurve;
}

void hero::start() {
    startX = node().position().x;
    cashMat = levelManager::Instance->GetMoneyPackage(myMoneyState).cashMaterial;
}

void hero::update() {
    UpdateCountText();
    switch (myState) {
        case State::wait:
            if (camParent* c = cam()) c->ZoomLerpUpdate(count());
            break;
        case State::move:
            MoveStep();
            break;
        case State::finish:
            FinishStep();
            break;
        case State::finishMove:
            FinishMoveStep();
            break;
        case State::escalator:
            EscalatorStep();
            break;
        case State::fly:
            FlyStep();
            break;
        case State::ladder:
            LadderStep();
            break;
        default:
            break;  // tweens and other components move the hero
    }
    KeepSpareCopies();
}

// ---- State machine ----------------------------------------------------------------------------

void hero::Init() {
    inputManager& in = *inputManager::Instance;
    in.OnHorTouch.subscribe<hero, &hero::TouchUpdate>(this);
    in.OnStopTouch.subscribe<hero, &hero::StopTouch>(this);
    in.OnStartTouch.subscribe<hero, &hero::StartTouch>(this);
    uiManager::Instance->OnPressStart.subscribe<hero, &hero::StartPlay>(this);
    GenerateStartBanknots();
    UpdateCountText();
    minXLimit = -settings().xMoveLimit;
    maxXLimit = settings().xMoveLimit;
    if (myHand) myHand->Init();
    engine::Routine::keepFrames(kRoutineFramesEach, kLargestRoutineFrame);
}

void hero::StartPlay() {
    uiManager::Instance->OnPressStart.unsubscribe<hero, &hero::StartPlay>(this);
    MakeLevelCopies(levelCopies_);
    SetState(State::move);
}

void hero::SetState(State s) {
    engine::logInfo("HERO SET STATE {}", stateName(s));
    if (s == State::loose && myState != State::loose) {
        lossZ = node().position().z;
        lossTime = engine::time().time;
        // A stack ground away inside a shredder or a zone: the last thing entered. A trigger
        // that cut the last banknotes just now is told to the hero next, and names itself.
        if (const engine::Object* t = lastTouched.get()) NoteLossCause(*t);
    }
    myState = s;
    const bool endsFlight =
        s == State::finish || s == State::finishMove || s == State::chooseFinish;
    if (endsFlight && inFly && !landing) LandFromFly();
    switch (s) {
        case State::finish:
            engine::tweens().delayedCall(
                kWinDelay, [this] { DelayWin(); }, true, &object());
            break;
        case State::loose:
            engine::tweens().delayedCall(
                kLooseDelay, [this] { DelayLoose(); }, true, &object());
            UpdateCountText();
            break;
        case State::finishMove:
            EnterFinishMove();
            break;
        case State::escalator:
            if (camParent* c = cam()) c->followXP = true;
            if (inputManager* in = inputManager::Instance.get()) in->ResetRaznica();
            break;
        case State::shooter:
            MoveToLoadMoneyWeapon();
            break;
        case State::fly:
            EnterFlyZone();
            break;
        case State::chooseFinish:
            EnterChooseFinish();
            break;
        case State::shooterNew:
            MoveToLoadMoneyWeaponNew();
            if (camParent* c = cam()) c->ChangeFOV(75.f, 1.f);
            break;
        case State::ladder:
            ladderDistance = 0.f;
            if (camParent* c = cam())
                c->MoveLocalCam(settings().ladderCamPos, settings().ladderCamEul, 0.5f);
            break;
        default:
            break;
    }
}

// The trigger that takes the last banknotes hears the hero before the hero hears it, so an
// entry in the frame of the loss is its cause.
void hero::onTriggerEnter(engine::Object& other) {
    if (myState != State::loose)
        lastTouched = &other;
    else if (engine::time().time == lossTime)
        NoteLossCause(other);
}

// Names are kept, not the objects: an obstacle breaks itself as it cuts.
void hero::NoteLossCause(const engine::Object& trigger) {
    lossCause = game::trackObjectOf(trigger).name();
    lossKind = game::triggerKind(trigger);
}

void hero::DelayWin() {
    gameManager::Instance->SetState(gameManager::State::win);
}

void hero::DelayLoose() {
    gameManager::Instance->SetState(gameManager::State::loose);
}

// ---- Steering ---------------------------------------------------------------------------------

void hero::TouchUpdate(float c) {
    inputOffset = settings().positionXOffset * c;
}

void hero::StartTouch() {
    startX = node().position().x;
}

void hero::StopTouch() {
    inputOffset = 0.f;
    startX = node().position().x;
}

// ---- Sideways limits --------------------------------------------------------------------------

void hero::EnterWallTrigger(bool leftRight) {
    if (LimitCor) stopRoutine(LimitCor);
    const float lim = settings().xMoveLimit;
    minXLimit = leftRight ? 1.f : -lim;
    maxXLimit = leftRight ? lim : -1.f;
    engine::logInfo("ENTER WALL TRIIGER LR {}", leftRight ? "True" : "False");
}

void hero::ExitWallTrigger() {
    const float lim = settings().xMoveLimit;
    LimitCor = startRoutine(LimitSmooth(-lim, lim, kLimitEaseTime));
    engine::logInfo("EXIT WALL TRIGGER");
}

engine::Routine hero::LimitSmooth(float minLim, float maxLim, float time) {
    const float startMin = minXLimit;
    const float startMax = maxXLimit;
    float timer = 0.f;
    while (timer < time) {
        timer += engine::time().deltaTime;
        const float f = engine::clamp01(timer / time);
        minXLimit = engine::lerp(startMin, minLim, f);
        maxXLimit = engine::lerp(startMax, maxLim, f);
        co_await engine::nextFrame();
    }
    minXLimit = minLim;
    maxXLimit = maxLim;
}

void hero::FinEscalator() {
    alreadyEscalate = true;
    const float x = node().position().x;
    const float lim = settings().xMoveLimit;
    startX = x;
    minXLimit = x - lim;
    maxXLimit = x + lim;
    SetState(State::move);
    if (camParent* c = cam()) c->followXP = false;
}

// ---- Per-frame steps --------------------------------------------------------------------------

void hero::MoveStep() {
    const float dt = engine::time().deltaTime;
    const gameplaySettingsSO& s = settings();
    if (camParent* c = cam()) c->ZoomLerpUpdate(count());
    moveDistance += dt * s.followSpeed * 0.5f;
    nextPos.z = moveDistance;
    if (inGates)
        nextPos.x = engine::lerp(nextPos.x, 0.f, dt * kGateDriftRate);
    else
        nextPos.x = engine::clamp(startX + inputOffset, minXLimit, maxXLimit);
    node().setPosition(engine::lerp(node().position(), nextPos, dt * s.followSpeed));
    if (inShredder) ShredderTick();
    if (inCountryZone) CountryZoneTick();
    if (bendStack && count() >= kBendMinCount && !inGates) BendUpdate();
}

void hero::EscalatorStep() {
    if (inRampa) return;  // the ramp trigger carries the hero along its path
    const float dt = engine::time().deltaTime;
    node().setLocalPosition(
        engine::lerp(node().localPosition(), glm::vec3(0.f), dt * kEscalatorSettleRate));
}

void hero::FlyStep() {
    if (!inFly) return;  // the hop into the zone is still running
    const float dt = engine::time().deltaTime;
    const gameplaySettingsSO& s = settings();
    const glm::vec3 p = node().position();
    nextPos = {engine::clamp(startX + inputOffset, minXLimit, maxXLimit), p.y,
               p.z + 2.f * s.positionZOffset};
    node().setPosition(engine::lerp(p, nextPos, dt * s.followSpeed));
    if (count() <= 0) SetState(State::loose);
    if (zFlyBendCoef < 1.f) zFlyBendCoef += dt;
    BendFlyUpdate();
    PreviousFlyPointsCalculate();
}

// ---- Authored data ----------------------------------------------------------------------------

void hero::reflect(engine::Reflector<hero>& r) {
    r.field("bendStack", &hero::bendStack)
        .field("pile", &hero::pile)
        .field("bendCurve", &hero::bendCurve)
        .field("banknotsContainers", &hero::banknotsContainers)
        .field("startBanknotCount", &hero::startBanknotCount)
        .field("banknotsContainer", &hero::banknotsContainer)
        .field("textObj", &hero::textObj)
        .field("myCountText", &hero::myCountText)
        .field("myHandAnim", &hero::myHandAnim)
        .field("myHand", &hero::myHand)
        .field("paperParticleObj", &hero::paperParticleObj)
        .field("explosionParticleObj", &hero::explosionParticleObj)
        .field("multEffectObj", &hero::multEffectObj)
        .field("handEffectObj", &hero::handEffectObj)
        .field("forceFieldObj", &hero::forceFieldObj)
        .field("moneyFontanObj", &hero::moneyFontanObj)
        .field("myBanknots", &hero::myBanknots)
        .field("inShredder", &hero::inShredder)
        .field("inCountryZone", &hero::inCountryZone)
        .field("myMoneyState", &hero::myMoneyState)
        .field("shradderDelay", &hero::shradderDelay)
        .field("zoneInDelay", &hero::zoneInDelay)
        .field("zoneOutDelay", &hero::zoneOutDelay)
        .field("myState", &hero::myState)
        .field("nextPos", &hero::nextPos)
        .field("inputOffset", &hero::inputOffset)
        .field("minXLimit", &hero::minXLimit)
        .field("maxXLimit", &hero::maxXLimit)
        .field("startX", &hero::startX)
        .field("zoneMoneyType", &hero::zoneMoneyType)
        .field("inCarusel", &hero::inCarusel)
        .field("finishMoveTimer", &hero::finishMoveTimer)
        .field("alreadyInCut", &hero::alreadyInCut)
        .field("finSpeed", &hero::finSpeed)
        .field("inWin", &hero::inWin)
        .field("inGates", &hero::inGates)
        .field("alreadyEscalate", &hero::alreadyEscalate)
        .field("inRampa", &hero::inRampa)
        .field("inFly", &hero::inFly)
        .field("zFlyBendCoef", &hero::zFlyBendCoef)
        .field("ladderDistance", &hero::ladderDistance)
        .field("moveDistance", &hero::moveDistance)
        .field("severalStacks", &hero::severalStacks)
        .field("fakeText", &hero::fakeText)
        .op("StartPlay", &hero::StartPlay)
        .op("FinEscalator", &hero::FinEscalator)
        .op("ExitWallTrigger", &hero::ExitWallTrigger)
        .op("EnterWallTrigger", &hero::EnterWallTrigger)
        .op("GetInGate", &hero::GetInGate)
        .op("StopCut", &hero::StopCut)
        .op("DelayWin", &hero::DelayWin)
        .op("DelayLoose", &hero::DelayLoose);
}
