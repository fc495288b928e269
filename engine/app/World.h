#pragma once
// The running game world: one scene, its clocks and the engine services. One frame() call runs a
// whole frame, so a browser can drive the loop.
//
// Frame order: input, physics steps (fixed updates, then trigger calls), first-frame steps,
// per-frame steps, timed routines, tweens and delayed calls, after-frame steps, deferred
// destruction, scene reload, rendering.
#include <functional>
#include <memory>

#include "engine/app/FrameProfile.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Services.h"
#include "engine/platform/Storage.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Screen.h"

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current() { return *current_; }
    static bool exists() { return current_ != nullptr; }

    void frame(float unscaledDt);

    Time time;
    Input input;
    Storage storage;
    Services services{storage};
    Audio audio;  // before the scene: components may stop their sounds while it is torn down
    Scene scene;  // after the services: components may use them while the scene is torn down
    Routines routines;
    Tweens tweens;
    Physics physics;
    Screen screen;

    std::function<void()> render;  // set by a window or a headless picture taker
    FrameProfile profile;          // records each phase's time once started (--profile)

private:
    void makeCurrent();

    static inline World* current_ = nullptr;
    World* previous_ = nullptr;
    const SceneContext* previousContext_ = nullptr;
    SceneContext context_;
    double physicsDebt_ = 0.0;
};

}  // namespace engine
