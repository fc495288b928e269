#pragma once
// The spine of one level's life: waits for the first tap, runs play, ends the level on the
// hero's win or loss, reports the level's start and finish, and reloads the scene for the next.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Services.h"
#include "game/camera/camParent.h"
#include "game/hero/hero.h"

class gameManager : public engine::Component {
    ENGINE_COMPONENT(gameManager)
public:
    enum class State { wait = 0, play = 1, win = 2, loose = 3, pause = 4 };

    static inline engine::Ref<gameManager> Instance;
    engine::Ref<hero> _hero;
    engine::Ref<camParent> _camParent;

    State myState = State::wait;
    engine::Event<> OnStartPlayGame;
    engine::Event<> OnStopPlayGame;
    engine::AnalyticsParams eventParameters;

    void awake() override;

    void SetStartValues();
    void SetState(State s);
    void StartPlay();
    void StopPlay();
    void RestartScene();
    void OnLevelStart();
    void OnLevelFinish(bool win);

    template <class R>
    static void reflect(R& r) {
        r.field("_hero", &gameManager::_hero)
            .field("_camParent", &gameManager::_camParent)
            .field("myState", &gameManager::myState)
            .op("SetStartValues", &gameManager::SetStartValues)
            .op("StartPlay", &gameManager::StartPlay)
            .op("RestartScene", &gameManager::RestartScene);
    }

private:
    void reportLevelCounters();
};
ENGINE_ENUM_NAMES(gameManager::State, "wait", "play", "win", "loose", "pause")
