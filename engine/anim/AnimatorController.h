#pragma once
// An animation controller as authored data (content/data/animators/*.json): the states a model
// plays, the transitions between them keyed on the controller's integer parameters, and the
// events its clips call. Docs: docs/animation.md.
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace engine {

// A float field of a component on the animator's object that a state sets, such as an IK weight
// ("ikAnimTransiction", "handRPosWeight", 1); crossfades blend it like the pose.
struct AnimFloat {
    ENGINE_RECORD(AnimFloat)
    std::string component;  // the component's type name
    std::string field;
    float value = 0.f;

    template <class R>
    static void reflect(R& r) {
        r.field("component", &AnimFloat::component)
            .field("field", &AnimFloat::field)
            .field("value", &AnimFloat::value);
    }
};

struct AnimState {
    ENGINE_RECORD(AnimState)
    std::string name;
    std::string clip;  // an animation of the driven model, by name
    bool loop = true;
    float speed = 1.f;
    float length = 0.f;  // how long the state plays while its object shows no model yet
    // Fields this state sets; a field another state sets and this one does not goes back to
    // its authored value.
    std::vector<AnimFloat> floats;

    template <class R>
    static void reflect(R& r) {
        r.field("name", &AnimState::name)
            .field("clip", &AnimState::clip)
            .field("loop", &AnimState::loop)
            .field("speed", &AnimState::speed)
            .field("length", &AnimState::length)
            .field("floats", &AnimState::floats);
    }
};

struct AnimTransition {
    ENGINE_RECORD(AnimTransition)
    std::string from;  // a state; empty: from any other state
    std::string to;
    std::string parameter;  // empty: no condition
    int equals = 0;
    bool atEnd = false;     // also waits until the current clip has played to its end once
    float crossfade = 0.f;  // seconds

    template <class R>
    static void reflect(R& r) {
        r.field("from", &AnimTransition::from)
            .field("to", &AnimTransition::to)
            .field("parameter", &AnimTransition::parameter)
            .field("equals", &AnimTransition::equals)
            .field("atEnd", &AnimTransition::atEnd)
            .field("crossfade", &AnimTransition::crossfade);
    }
};

struct AnimClipEvent {
    ENGINE_RECORD(AnimClipEvent)
    std::string clip;
    float time = 0.f;  // seconds from the clip's start
    std::string op;    // called on the first component of the animator's object that has it

    template <class R>
    static void reflect(R& r) {
        r.field("clip", &AnimClipEvent::clip)
            .field("time", &AnimClipEvent::time)
            .field("op", &AnimClipEvent::op);
    }
};

struct AnimatorController {
    ENGINE_RECORD(AnimatorController)
    std::vector<AnimState> states;  // the first is where the controller starts
    std::vector<AnimTransition> transitions;
    std::vector<AnimClipEvent> events;

    // The index of a state by name, -1 when absent.
    int stateIndex(const std::string& name) const;
    // Problems of the authored data (unknown states, duplicates), one line each; empty when sound.
    std::vector<std::string> problems() const;
    void checkGraph(std::vector<std::string>& out) const;

    template <class R>
    static void reflect(R& r) {
        r.field("states", &AnimatorController::states)
            .field("transitions", &AnimatorController::transitions)
            .field("events", &AnimatorController::events);
    }
};

}  // namespace engine
