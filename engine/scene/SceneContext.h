#pragma once
// What a component reaches of the running world: its clocks, the scene, physics, tweens, timed
// routines, input, services, storage, sound and the screen. The world that owns them fills this in
// while it runs, so the layers below the frame loop name only what they use and never the loop.
//
// The types are only declared here: a file includes the header of each part it uses.
namespace engine {

struct Time;
class Scene;
class Tweens;
class Routines;
class Physics;
class Input;
class Services;
class Storage;
class Audio;
class Screen;

struct SceneContext {
    Time* time = nullptr;
    Scene* scene = nullptr;
    Tweens* tweens = nullptr;
    Routines* routines = nullptr;
    Physics* physics = nullptr;
    Input* input = nullptr;
    Services* services = nullptr;
    Storage* storage = nullptr;
    Audio* audio = nullptr;
    Screen* screen = nullptr;

    // Inline: tweens and routines ask for the current world each time one is made.
    static const SceneContext& current() { return *current_; }
    static bool exists() { return current_ != nullptr; }

private:
    friend class World;
    static inline const SceneContext* current_ = nullptr;
};

// Shortcuts for game code.
inline Time& time() {
    return *SceneContext::current().time;
}
inline Scene& scene() {
    return *SceneContext::current().scene;
}
inline Tweens& tweens() {
    return *SceneContext::current().tweens;
}
inline Routines& routines() {
    return *SceneContext::current().routines;
}
inline Physics& physics() {
    return *SceneContext::current().physics;
}
inline Input& input() {
    return *SceneContext::current().input;
}
inline Services& services() {
    return *SceneContext::current().services;
}
inline Storage& storage() {
    return *SceneContext::current().storage;
}
inline Audio& audio() {
    return *SceneContext::current().audio;
}
inline Screen& screen() {
    return *SceneContext::current().screen;
}

}  // namespace engine
