#pragma once
// An animation controller on a scene object: integer parameters by name (the game's one is
// "animInt"), and, with an authored controller, the state they select. Each frame it plays the
// state's clip on the game clock, crossfades between states, calls the clips' events, bends the
// IK chains of an IkSolver on its object and leaves the joint matrices of the model it drives
// (the first model renderer on its object or below) for the renderer to read.
#include <array>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimJobs.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/IkSolver.h"
#include "engine/anim/Model.h"
#include "engine/data/Reflect.h"

namespace engine {

class Renderer;

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    Asset<AnimatorController> controller;

    void lateUpdate() override;

    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;  // 0 until set
    // The last parameter set and its value, and how many sets there were (tests, dumps).
    const std::string& lastParameter() const { return lastName_; }
    int lastValue() const { return lastValue_; }
    int setCount() const { return sets_; }

    void setAnimInt(int value) { setInteger("animInt", value); }  // for event hooks

    // The state playing ("" without a controller), how long it has played (seconds of its clip),
    // and the weight of the new state while a crossfade runs (1 when none).
    const std::string& stateName() const;
    float stateTime() const { return time_; }
    float fadeWeight() const {
        return fadeLength_ > 0.f ? std::min(fadeTime_ / fadeLength_, 1.f) : 1.f;
    }

    // The model it drives (null until it finds one), its joints in model space and the skinning
    // palette the renderer reads (empty for a model drawn flat).
    // The pose is worked out when one of them is first read after a frame (headless runs,
    // which draw nothing, never work it out), from what the frame's animation step found.
    const Model* model() const { return model_.get(); }
    const Renderer* drivenRenderer() const;
    std::span<const glm::mat4> jointMatrices() const {
        settle();
        return joints_;
    }
    std::span<const glm::mat4> palette() const {
        settle();
        return palette_;
    }

    // Runs the frame's animation by `dt` seconds (lateUpdate does it on the game clock).
    void advance(float dt);

    // What the content check finds: a state's clip the driven model lacks.
    static std::vector<std::string> problemsIn(const Template& t, int object, const Animator& a);

    template <class R>
    static void reflect(R& r) {
        r.field("controller", &Animator::controller).op("setAnimInt", &Animator::setAnimInt);
    }

private:
    void bind();
    void enter(int state, float crossfade);
    void takeTransition();
    float clipLength(int state) const;
    void fireEvents(float from, float to, float length, bool loop);
    void takePose();
    void settle() const {
        if (posePending_) pose();
    }
    void pose() const;
    void bindFloats();
    void writeFloats();

    // The integer parameters: the first few are kept in the animator itself, so setting one in
    // play, a new one included, allocates nothing (names up to the string's inline length);
    // any past those go to the map. A value stays where it is once set (transitions keep its
    // address).
    struct IntParameter {
        std::string name;
        int value = 0;
    };
    static constexpr std::size_t kKeptParameters = 4;
    const int* integerAt(std::string_view name) const;
    std::size_t integerCount() const { return keptInts_ + moreInts_.size(); }
    std::array<IntParameter, kKeptParameters> ints_;
    std::size_t keptInts_ = 0;
    std::map<std::string, int, std::less<>> moreInts_;
    std::string lastName_;
    int lastValue_ = 0;
    int sets_ = 0;

    Handle<Renderer> renderer_;
    std::shared_ptr<const Model> model_;
    std::vector<const Clip*> clips_;  // per state, null when the model lacks it
    int state_ = -1;
    float time_ = 0.f;      // unwrapped play time of the state
    bool entered_ = false;  // the state began this frame: an event at 0 is due
    float fadeTime_ = 0.f, fadeLength_ = 0.f;
    // The poses as the animation jobs read them (AnimJobs.h), sized when the model is found:
    // the pose worked out last and the one a crossfade fades out from.
    std::uint32_t lanes_ = 0;
    std::vector<float> fadeFrom_;
    mutable std::vector<float> pose_;
    mutable std::vector<SamplingCursor> cursors_;  // per state
    mutable std::vector<JointPose> local_;         // for the IK chains (and clips without tracks)
    mutable bool bent_ = false;                    // the IK chains moved the last pose
    // What the last frame's pose is made from, kept until the pose is worked out.
    struct PoseInputs {
        int state = 0;
        float time = 0.f;
        float fadeTime = 0.f, fadeLength = 0.f;
        glm::mat4 modelToWorld{1.f};  // of the driven renderer, for the IK chains
        std::size_t aims = 0;         // in aims_
    };
    PoseInputs poseInputs_;
    std::vector<IkAim> aims_;
    mutable bool posePending_ = false;
    Handle<IkSolver> ik_;
    std::size_t ikLookedAt_ = 0;  // the object's component count when ik_ was looked for
    // Each component field the controller's states set: where it lives, its authored value, the
    // value a crossfade starts from, and per state the value it sets (NaN: the authored one).
    struct AnimatedFloat {
        Handle<Component> owner;
        const FieldInfo* field = nullptr;
        float authored = 0.f, from = 0.f;
        Component* at = nullptr;  // the owner the field was found in, and where it lives
        float* value = nullptr;
    };
    float* valueOf(AnimatedFloat& a);
    // The controller's transitions worked out once: the state each leads to, the names it
    // leaves by, and where its parameter's value is kept; one entry a transition, whatever the
    // number of states.
    struct KnownTransition {
        int to = -1;
        const std::string* fromName = nullptr;  // of the controller held in transitionsOf_
        const std::string* toName = nullptr;
        const int* value = nullptr;  // null while the parameter was never set
        std::size_t looked = static_cast<std::size_t>(-1);  // parameters set when last looked for
    };
    void knowTransitions();
    bool leaves(std::size_t transition) const;
    int parameter(std::size_t transition);
    std::shared_ptr<const AnimatorController> transitionsOf_;  // held, so no other takes its place
    std::vector<KnownTransition> transitions_;
    bool floatsBound_ = false;
    std::vector<AnimatedFloat> floats_;
    std::vector<float> floatTargets_;  // [state * floats_.size() + k]
    mutable std::vector<glm::mat4> joints_, palette_;
};

}  // namespace engine
