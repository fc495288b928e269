#include "game/flow/gameManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "game/flow/hapticManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/soundManager.h"
#include "game/flow/uiManager.h"

namespace {

constexpr float kReadAheadDelay = 0.3f;  // seconds into a win's results page

bool IsFinished(gameManager::State s) {
    return s == gameManager::State::win || s == gameManager::State::loose;
}

std::string NameOf(gameManager::State s) {
    const auto& names = engine::EnumNames<gameManager::State>::names;
    const auto i = static_cast<std::size_t>(s);
    return i < names.size() ? names[i] : fmt::format("{}", static_cast<int>(s));
}

void LightPulse() {
    if (hapticManager* h = hapticManager::Instance.get()) h->LightHaptic();
}

// The music gives way to the win fanfare or the lose sting; the next level starts it again.
void EndingSound(std::string_view event) {
    if (soundManager* s = soundManager::Instance.get()) {
        s->StopMusic();
        s->Play(event);
    }
}

// The crosshair and any hint still up leave with the level, so the pages stand alone.
void HideSight() {
    uiManager* ui = uiManager::Instance.get();
    if (!ui) return;
    if (engine::Object* sight = ui->sightObj.get()) sight->setActive(false);
    if (tutorPageUI* tutor = ui->_tutorPageUi.get()) {
        if (tutor->runTutorIsActive) tutor->DeactivateRunTutor();
        if (tutor->shootTutorIsActive) tutor->DeactivateShootTutor();
    }
}

}  // namespace

void gameManager::awake() {
    Instance = this;
    eventParameters.clear();
    eventParameters.reserve(5);
}

void gameManager::SetStartValues() {
    uiManager& ui = *uiManager::Instance;
    ui.OnPressStart.subscribe<gameManager, &gameManager::StartPlay>(this);
    ui.OnPressContinue.subscribe<gameManager, &gameManager::RestartScene>(this);
    ui.OnPressRestart.subscribe<gameManager, &gameManager::RestartScene>(this);
    engine::tweens().setup(true, true, engine::TweenLog::Verbose, 1000, 2000);
}

void gameManager::SetState(State s) {
    // The hero may ask for the end of the level more than once; reporting and saving it twice
    // would skip a level, so the first win or loss is final.
    if (IsFinished(myState) && IsFinished(s)) {
        engine::logWarning("GAME ALREADY {}, IGNORING SET STATE {}", NameOf(myState), NameOf(s));
        return;
    }
    myState = s;
    if (s == State::win) {
        OnLevelFinish(true);
        LightPulse();
        EndingSound("win");
        StopPlay();
        uiManager::Instance->ActivateWinPage();
        if (camParent* cam = _camParent.get()) cam->ActivateConfetti();
        levelPrefab* level = levelManager::Instance->_levelPrefab.get();
        if (level && level->myFinishType == levelPrefab::FinishType::fps &&
            level->_finishShootingRange)
            level->_finishShootingRange->StopTouch();
        HideSight();
        // A moment into the results page, not in the frame that wins: that one saves already.
        engine::tweens().delayedCall(
            kReadAheadDelay,
            [] {
                if (levelManager* lm = levelManager::Instance.get()) lm->ReadNextLevelAhead();
            },
            true, &object());
    } else if (s == State::loose) {
        OnLevelFinish(false);
        LightPulse();
        EndingSound("lose");
        StopPlay();
        uiManager::Instance->ActivateLoosePage();
        HideSight();
    }
}

void gameManager::StartPlay() {
    // The start page is tapped once per level: like the hero, the game manager hears it once.
    if (uiManager* ui = uiManager::Instance.get())
        ui->OnPressStart.unsubscribe<gameManager, &gameManager::StartPlay>(this);
    OnStartPlayGame.fire();
    SetState(State::play);
    OnLevelStart();
}

void gameManager::StopPlay() {
    OnStopPlayGame.fire();
    if (uiManager* ui = uiManager::Instance.get())
        ui->OnPressStart.unsubscribe<gameManager, &gameManager::StartPlay>(this);
    if (hapticManager* h = hapticManager::Instance.get()) h->DisactivateLongHaptic();
    if (soundManager* s = soundManager::Instance.get()) s->ShredderLoop(false);
}

void gameManager::RestartScene() {
    if (uiManager* ui = uiManager::Instance.get()) {
        ui->OnPressContinue.unsubscribe<gameManager, &gameManager::RestartScene>(this);
        ui->OnPressRestart.unsubscribe<gameManager, &gameManager::RestartScene>(this);
    }
    engine::scene().requestLoad(engine::scene().name());
}

void gameManager::OnLevelStart() {
    reportLevelCounters();
    engine::EventAnalytics& analytics = engine::services().analytics();
    analytics.report("level_start", eventParameters);
    analytics.flush();
    eventParameters.clear();
    const playerManager& pm = *playerManager::Instance;
    engine::services().progression().progression(
        engine::ProgressionStatus::Start, fmt::format("{}", engine::addClamped(pm.mainLevel, 1)),
        pm.money);
}

void gameManager::OnLevelFinish(bool win) {
    reportLevelCounters();
    const playerManager& pm = *playerManager::Instance;
    eventParameters.emplace_back("money", engine::AnalyticsValue(std::int32_t{pm.money}));
    eventParameters.emplace_back("win", engine::AnalyticsValue(win));
    engine::EventAnalytics& analytics = engine::services().analytics();
    analytics.report("level_finish", eventParameters);
    analytics.flush();
    eventParameters.clear();
    engine::logInfo("LEVEL FINISH KORVEX EVENT");
    engine::services().progression().progression(
        win ? engine::ProgressionStatus::Complete : engine::ProgressionStatus::Fail,
        fmt::format("{}", engine::addClamped(pm.mainLevel, 1)), pm.money);
}

void gameManager::reportLevelCounters() {
    const levelManager& lm = *levelManager::Instance;
    const playerManager& pm = *playerManager::Instance;
    eventParameters.emplace_back(
        "level_number",
        engine::AnalyticsValue(std::int32_t{engine::addClamped(lm.originalLevelNumb, 1)}));
    eventParameters.emplace_back(
        "level_count", engine::AnalyticsValue(std::int32_t{engine::addClamped(pm.mainLevel, 1)}));
    eventParameters.emplace_back("level_random",
                                 engine::AnalyticsValue(std::int32_t{lm.inRandom ? 1 : 0}));
}
