#include "engine/app/World.h"

#include "engine/core/Log.h"

namespace engine {
World::World() : previous_(current_), previousContext_(SceneContext::current_) {
    context_ = {&time,  &scene,    &tweens,  &routines, &physics,
                &input, &services, &storage, &audio,    &screen};
    makeCurrent();
    scene.addDestroyListener([this](Object& o) { physics.forget(o); });
}

World::~World() {
    makeCurrent();  // components torn down with the scene may still ask for the world
    routines.clear();
    tweens.clear();
    scene.clear();
    current_ = previous_;
    SceneContext::current_ = previousContext_;
}

void World::makeCurrent() {
    current_ = this;
    SceneContext::current_ = &context_;
}

void World::frame(float unscaledDt) {
    makeCurrent();
    time.unscaledDeltaTime = unscaledDt;
    time.deltaTime = unscaledDt * time.timeScale;
    time.unscaledTime += unscaledDt;
    time.time += time.deltaTime;
    ++time.frameCount;
    Log::setClock(time.unscaledTime);
    audio.update(time.unscaledTime);
    profile.beginFrame();
    storage.poll();  // failed background saves are reported here, on the game's thread
    services.poll();

    input.beginFrame(time);
    screen.handleInput(input);
    profile.mark(FrameProfile::kInput);

    // As many fixed steps as the game time allows.
    physicsDebt_ += time.deltaTime;
    const double step = time.fixedDeltaTime;
    while (physicsDebt_ + 1e-7 >= step) {
        physicsDebt_ -= step;
        time.fixedTime += step;
        time.inFixedStep = true;
        scene.runFixedUpdate();
        physics.step(time.fixedDeltaTime);
        time.inFixedStep = false;
    }
    profile.mark(FrameProfile::kPhysics);

    scene.runStart();
    profile.mark(FrameProfile::kFirstFrame);
    scene.runUpdate();
    profile.mark(FrameProfile::kUpdate);
    routines.advance();
    profile.mark(FrameProfile::kRoutines);
    tweens.advance(time);
    profile.mark(FrameProfile::kTweens);
    scene.runLateUpdate();
    profile.mark(FrameProfile::kLateUpdate);
    scene.flushDestroyed();
    profile.mark(FrameProfile::kDestruction);
    if (scene.loadPending()) {
        tweens.clear();
        scene.runPendingLoad();
    }
    // Widgets made this frame, shown or not yet, have their place on the screen from now on.
    screen.reserve(scene.widgetCount());
    profile.mark(FrameProfile::kReload);
    if (render) render();
    profile.mark(FrameProfile::kRender);
    profile.endFrame();
}

}  // namespace engine
