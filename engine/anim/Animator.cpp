#include "engine/anim/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>

#include "engine/anim/IkSolver.h"
#include "engine/anim/ModelFile.h"
#include "engine/anim/Pose.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Codecs.h"
#include "engine/look/Renderer.h"
#include "engine/scene/SceneContext.h"

namespace engine {

namespace {

const std::string kNoState;

Renderer* modelRendererIn(const Object& o) {
    for (const auto& c : o.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && modelOf(*r)) return r;
    for (Node* child : o.node().children())
        if (Renderer* r = modelRendererIn(child->object())) return r;
    return nullptr;
}

// The first component of the object that has the operation; null when none has it.
Component* withOp(const Object& o, std::string_view op) {
    for (const auto& c : o.components()) {
        const TypeInfo* t = Types::find(c->typeName());
        if (t && t->op(op)) return c.get();
    }
    return nullptr;
}

}  // namespace

const int* Animator::integerAt(std::string_view name) const {
    for (std::size_t i = 0; i < keptInts_; ++i)
        if (ints_[i].name == name) return &ints_[i].value;
    auto it = moreInts_.find(name);
    return it == moreInts_.end() ? nullptr : &it->second;
}

void Animator::setInteger(std::string_view name, int value) {
    int* at = const_cast<int*>(integerAt(name));
    if (!at && keptInts_ < kKeptParameters) {
        IntParameter& p = ints_[keptInts_++];
        p.name.assign(name);
        at = &p.value;
    } else if (!at) {
        at = &moreInts_.emplace(std::string(name), 0).first->second;
    }
    *at = value;
    lastName_.assign(name);
    lastValue_ = value;
    ++sets_;
}

int Animator::getInteger(std::string_view name) const {
    const int* at = integerAt(name);
    return at ? *at : 0;
}

const std::string& Animator::stateName() const {
    if (!controller || state_ < 0 || state_ >= static_cast<int>(controller->states.size()))
        return kNoState;
    return controller->states[static_cast<std::size_t>(state_)].name;
}

const Renderer* Animator::drivenRenderer() const {
    return renderer_.get();
}

void Animator::lateUpdate() {
    advance(time().deltaTime);
}

// Finds the model once it is there (a renderer may get its model after the animator starts)
// and sizes every buffer then, so the frames after allocate nothing.
void Animator::bind() {
    Renderer* r = renderer_.get();
    if (r && modelOf(*r).get() == model_.get()) return;
    r = modelRendererIn(object());
    renderer_ = r;
    model_ = r ? modelOf(*r) : nullptr;
    clips_.assign(controller ? controller->states.size() : 0, nullptr);
    cursors_.assign(clips_.size(), {});
    local_.clear();
    pose_.clear();
    fadeFrom_.clear();
    joints_.clear();
    palette_.clear();
    bent_ = false;
    posePending_ = false;  // a pose taken for the model before is of no use
    if (!model_) return;
    const std::size_t n = static_cast<std::size_t>(model_->skeleton.size());
    local_.assign(model_->skeleton.rest.begin(), model_->skeleton.rest.end());
    lanes_ = poseLanes(static_cast<std::uint32_t>(n));
    pose_.assign(kPoseRows * lanes_, 0.f);
    packPose(local_, lanes_, pose_);
    fadeFrom_ = pose_;
    joints_.assign(n, glm::mat4(1.f));
    palette_.assign(model_->paletteJoints.size(), glm::mat4(1.f));
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        const AnimState& s = controller->states[i];
        clips_[i] = model_->clip(s.clip);
        if (!clips_[i] && !s.clip.empty())
            logError(fmt::format("{}: animator state \"{}\": {} has no clip \"{}\"",
                                 object().name(), s.name, r->mesh.name, s.clip));
    }
}

float Animator::clipLength(int state) const {
    const Clip* c = state >= 0 && static_cast<std::size_t>(state) < clips_.size()
                        ? clips_[static_cast<std::size_t>(state)]
                        : nullptr;
    if (c) return c->duration;
    return controller->states[static_cast<std::size_t>(state)].length;
}

static float* floatAt(const Handle<Component>& owner, const FieldInfo* field) {
    Component* c = owner.get();
    if (!c || !field) return nullptr;
    const TypeInfo* t = Types::find(c->typeName());
    return t ? static_cast<float*>(field->address(t->self(c))) : nullptr;
}

// Finds every field the states set on this object's components, once; a field nothing on the
// object has is logged and left out.
void Animator::bindFloats() {
    floatsBound_ = true;
    const auto& states = controller->states;
    for (const AnimState& s : states)
        for (const AnimFloat& f : s.floats) {
            bool known = false;
            for (const AnimatedFloat& a : floats_)
                known =
                    known || (a.owner.get()->typeName() == f.component && a.field->name == f.field);
            if (known) continue;
            Component* owner = nullptr;
            for (const auto& c : object().components())
                if (c->typeName() == f.component) owner = c.get();
            const TypeInfo* t = owner ? Types::find(owner->typeName()) : nullptr;
            const FieldInfo* field = t ? t->field(f.field) : nullptr;
            if (!field || field->codec != &codecOf<float>()) {
                logError(fmt::format("{}: animator state \"{}\": no float {}.{} on the object",
                                     object().name(), s.name, f.component, f.field));
                continue;
            }
            AnimatedFloat a;
            a.owner = owner;
            a.field = field;
            a.authored = a.from = *floatAt(a.owner, field);
            floats_.push_back(a);
        }
    const std::size_t n = floats_.size();
    floatTargets_.assign(states.size() * n, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t i = 0; i < states.size(); ++i)
        for (const AnimFloat& f : states[i].floats)
            for (std::size_t k = 0; k < n; ++k)
                if (floats_[k].owner.get()->typeName() == f.component &&
                    floats_[k].field->name == f.field)
                    floatTargets_[i * n + k] = f.value;
}

float* Animator::valueOf(AnimatedFloat& a) {
    Component* c = a.owner.get();
    if (c != a.at) {
        a.at = c;
        a.value = floatAt(a.owner, a.field);
    }
    return a.value;
}

// The state's fields, blended from where they stood when the crossfade began.
void Animator::writeFloats() {
    const std::size_t n = floats_.size();
    const float w = fadeWeight();
    for (std::size_t k = 0; k < n; ++k) {
        float* v = valueOf(floats_[k]);
        if (!v) continue;
        const float target = floatTargets_[static_cast<std::size_t>(state_) * n + k];
        *v = glm::mix(floats_[k].from, std::isnan(target) ? floats_[k].authored : target, w);
    }
}

void Animator::enter(int state, float crossfade) {
    settle();
    if (crossfade > 0.f && state_ >= 0 && !pose_.empty()) {
        // The pose as it stands now fades out, with what the IK chains made of it.
        if (bent_)
            packPose(local_, lanes_, fadeFrom_);
        else
            std::copy(pose_.begin(), pose_.end(), fadeFrom_.begin());
        fadeTime_ = 0.f;
        fadeLength_ = crossfade;
    } else if (crossfade > 0.f && state_ >= 0) {
        fadeTime_ = 0.f;  // no pose yet, but the fields still fade
        fadeLength_ = crossfade;
    } else {
        fadeTime_ = fadeLength_ = 0.f;
    }
    for (AnimatedFloat& a : floats_)
        if (const float* v = floatAt(a.owner, a.field)) a.from = *v;
    state_ = state;
    time_ = 0.f;
    entered_ = true;
}

void Animator::knowTransitions() {
    const AnimatorController& c = *controller;
    transitionsOf_ = controller;
    transitions_.assign(c.transitions.size(), {});
    for (std::size_t i = 0; i < c.transitions.size(); ++i) {
        const AnimTransition& t = c.transitions[i];
        transitions_[i].to = c.stateIndex(t.to);
        // Names are compared as authored: a "from" naming no state leaves none, and a state
        // named twice is left by a transition from either.
        transitions_[i].fromName = &t.from;
        transitions_[i].toName = &t.to;
    }
}

// Whether transition i may leave the state playing.
bool Animator::leaves(std::size_t i) const {
    const KnownTransition& k = transitions_[i];
    const std::string& now = controller->states[static_cast<std::size_t>(state_)].name;
    return k.fromName->empty() ? *k.toName != now : *k.fromName == now;
}

// The transition's parameter as getInteger() gives it; a parameter's value stays where it is
// once set (none is ever removed), so one not set yet is looked for again only after more are.
int Animator::parameter(std::size_t i) {
    KnownTransition& k = transitions_[i];
    if (!k.value && k.looked != integerCount()) {
        k.looked = integerCount();
        k.value = integerAt(controller->transitions[i].parameter);
    }
    return k.value ? *k.value : 0;
}

void Animator::takeTransition() {
    const AnimatorController& c = *controller;
    if (transitionsOf_ != controller || transitions_.size() != c.transitions.size())
        knowTransitions();
    int chosen = -1;
    for (std::size_t i = 0; i < c.transitions.size() && chosen < 0; ++i) {
        const AnimTransition& t = c.transitions[i];
        if (!leaves(i)) continue;
        if (!t.parameter.empty() && parameter(i) != t.equals) continue;
        if (t.atEnd && time_ < clipLength(state_)) continue;
        if (transitions_[i].to < 0) continue;
        chosen = static_cast<int>(i);
    }
    if (chosen < 0) return;
    const AnimTransition& t = c.transitions[static_cast<std::size_t>(chosen)];
    enter(transitions_[static_cast<std::size_t>(chosen)].to, t.crossfade);
}

void Animator::advance(float dt) {
    if (!controller || controller->states.empty()) return;
    bind();
    if (!floatsBound_) bindFloats();
    if (state_ < 0) enter(0, 0.f);
    takeTransition();
    const AnimState& s = controller->states[static_cast<std::size_t>(state_)];
    const float length = clipLength(state_);
    // The frame's span of the clip; an event at the very start is due on the frame a state begins.
    const float from = entered_ ? -1e-6f : time_;
    if (!entered_) {
        time_ += dt * s.speed;
        fadeTime_ += dt;
    }
    if (!s.loop && length > 0.f) time_ = std::min(time_, std::max(length, from));
    entered_ = false;
    const Handle<Object> self(&object());
    fireEvents(from, time_, length, s.loop);
    if (!self || object().pendingDestroy()) return;
    writeFloats();
    takePose();
}

// Each event whose time lies in (from, to] of the clip's timeline fires once; a looping clip
// counts every pass.
void Animator::fireEvents(float from, float to, float length, bool loop) {
    if (to <= from) return;
    const std::string& clip = controller->states[static_cast<std::size_t>(state_)].clip;
    const int state = state_;
    for (const AnimClipEvent& e : controller->events) {
        if (e.clip != clip) continue;
        int passes = 0;
        if (loop && length > 0.f) {
            const float first = std::floor((from - e.time) / length) + 1.f;
            for (float k = first; e.time + k * length <= to && passes < 8; k += 1.f) ++passes;
        } else if (from < e.time && e.time <= to) {
            passes = 1;
        }
        for (int i = 0; i < passes; ++i) {
            Component* target = withOp(object(), e.op);
            if (!target) {
                logWarning(fmt::format("{}: clip event \"{}\": no component has it",
                                       object().name(), e.op));
                break;
            }
            const Handle<Object> self(&object());
            invokeOp(*target, e.op);
            // The operation may have ended the object or moved it to another state.
            if (!self || object().pendingDestroy() || state_ != state) return;
        }
    }
}

// Notes what this frame's pose is made of: the state's place in its clip, the crossfade, and
// where the IK targets stand now (they may move before the pose is worked out).
void Animator::takePose() {
    if (!model_) return;
    PoseInputs& in = poseInputs_;
    in.state = state_;
    in.time = time_;
    in.fadeTime = fadeTime_;
    in.fadeLength = fadeLength_;
    in.aims = 0;
    const auto& components = object().components();
    if (ikLookedAt_ != components.size()) {
        ikLookedAt_ = components.size();
        ik_ = object().get<IkSolver>();
    }
    if (const IkSolver* ik = ik_.get(); ik && renderer_) {
        if (aims_.size() < ik->effectors.size()) aims_.resize(ik->effectors.size());
        in.aims = ik->aim(*model_, aims_);
        in.modelToWorld = renderer_->node().worldMatrix();
    }
    posePending_ = true;
}

void Animator::pose() const {
    posePending_ = false;
    if (!model_) return;
    const PoseInputs& in = poseInputs_;
    const Skeleton& sk = model_->skeleton;
    const auto state = static_cast<std::size_t>(in.state);
    const Clip* c = clips_[state];
    const bool tracked =
        c && c->tracks.joints == static_cast<std::uint32_t>(sk.size()) && c->tracks.lanes == lanes_;
    float t = in.time;
    if (c && controller->states[state].loop && c->duration > 0.f) t = std::fmod(t, c->duration);
    if (!tracked || !SamplingJob{&c->tracks, t, &cursors_[state], pose_}.run()) {
        // A clip made by hand without tracks (or none) is sampled from its keys.
        std::copy(sk.rest.begin(), sk.rest.end(), local_.begin());
        if (c) sampleClip(*c, t, local_);
        packPose(local_, lanes_, pose_);
    }
    if (in.fadeLength > 0.f && in.fadeTime < in.fadeLength)
        BlendingJob{fadeFrom_, pose_, in.fadeTime / in.fadeLength, lanes_, pose_}.run();
    LocalToModelJob{sk.parents, pose_, lanes_, joints_}.run();
    bent_ = in.aims > 0;
    if (bent_) {
        unpackPose(pose_, lanes_, local_);
        IkSolver::bend(*model_, in.modelToWorld, std::span<const IkAim>(aims_.data(), in.aims),
                       local_, joints_);
    }
    SkinningJob{joints_, model_->paletteJoints, model_->inverseBind, palette_}.run();
}

std::vector<std::string> Animator::problemsIn(const Template& t, int object, const Animator& a) {
    std::vector<std::string> out;
    const Renderer* r = templateModelRenderer(t, object);
    // The clips are checked where the model is read whole (the content check); a run reads it
    // later and logs a clip it lacks then.
    const Model* m = a.controller && r ? modelFileOf(*r)->ifAskedFor() : nullptr;
    if (!m) return out;
    for (std::size_t i = 0; i < a.controller->states.size(); ++i) {
        const AnimState& s = a.controller->states[i];
        if (!s.clip.empty() && !m->clip(s.clip))
            out.push_back(fmt::format("Animator.controller: state \"{}\": {} has no clip \"{}\"",
                                      s.name, r->mesh.name, s.clip));
    }
    return out;
}

int AnimatorController::stateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The states the first one never leads to, and transitions that go round for ever while the
// parameters stay as they are (each frame would enter another state of the round). Transitions
// that wait for a clip's end move on with time, so only the others make such a round.
void AnimatorController::checkGraph(std::vector<std::string>& out) const {
    const int n = static_cast<int>(states.size());
    if (n == 0) return;
    std::unordered_map<std::string_view, int> index;
    for (int i = n - 1; i >= 0; --i) index[states[static_cast<std::size_t>(i)].name] = i;
    const auto find = [&index](const std::string& name) {
        auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    };
    // Transitions by condition: group 0 has none, each other one value of one parameter (two
    // values of one parameter are never both true). Waiting for a clip's end moves on with time.
    struct Edge {
        int from, to;  // from -1: any state but its own target
        std::size_t group;
    };
    std::vector<Edge> edges;
    std::map<std::pair<std::string_view, int>, std::size_t> groups;
    std::vector<std::pair<std::string_view, int>> conditions{{"", 0}};
    for (const AnimTransition& t : transitions) {
        const int to = find(t.to);
        const int from = t.from.empty() ? -1 : find(t.from);
        if (to < 0 || (from < 0 && !t.from.empty())) continue;
        std::size_t g = 0;
        if (!t.parameter.empty()) {
            auto [it, added] = groups.emplace(
                std::pair<std::string_view, int>(t.parameter, t.equals), conditions.size());
            if (added) conditions.push_back(it->first);
            g = it->second;
        }
        edges.push_back({from, to, t.atEnd ? static_cast<std::size_t>(-1) : g});
    }
    // Reached from the first state, whatever the parameters.
    std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
    std::vector<char> reached(static_cast<std::size_t>(n), 0);
    std::vector<int> todo{0};
    reached[0] = 1;
    for (const Edge& e : edges) {
        if (e.from >= 0)
            next[static_cast<std::size_t>(e.from)].push_back(e.to);
        else if (!reached[static_cast<std::size_t>(e.to)])
            reached[static_cast<std::size_t>(e.to)] = 1, todo.push_back(e.to);
    }
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        for (int to : next[static_cast<std::size_t>(s)])
            if (!reached[static_cast<std::size_t>(to)])
                reached[static_cast<std::size_t>(to)] = 1, todo.push_back(to);
    }
    for (int i = 0; i < n; ++i)
        if (!reached[static_cast<std::size_t>(i)] &&
            find(states[static_cast<std::size_t>(i)].name) == i)
            out.push_back(
                fmt::format("states[{}]: no transition leads to \"{}\" from the first "
                            "state, \"{}\"",
                            i, states[static_cast<std::size_t>(i)].name, states[0].name));

    // Rounds: for each condition, its transitions with those of no condition. The graph of
    // the unconditioned ones stays in `next`; a condition's own are added and taken off again.
    for (auto& v : next) v.clear();
    std::vector<int> anyFree;  // from-any targets with no condition
    std::vector<std::vector<std::size_t>> byGroup(conditions.size());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        if (e.group == static_cast<std::size_t>(-1)) continue;
        if (e.group == 0 && e.from >= 0)
            next[static_cast<std::size_t>(e.from)].push_back(e.to);
        else if (e.group == 0) {
            if (std::find(anyFree.begin(), anyFree.end(), e.to) == anyFree.end())
                anyFree.push_back(e.to);
        } else
            byGroup[e.group].push_back(i);
    }
    std::vector<int> colour(static_cast<std::size_t>(n), 0), stamp(static_cast<std::size_t>(n), -1),
        via(static_cast<std::size_t>(n), -1);
    std::vector<std::string> said;
    for (std::size_t g = 0; g < conditions.size(); ++g) {
        std::vector<int> anyTargets = anyFree, sources;
        for (std::size_t i : byGroup[g]) {
            const Edge& e = edges[i];
            if (e.from >= 0) {
                next[static_cast<std::size_t>(e.from)].push_back(e.to);
                sources.push_back(e.from);
            } else if (std::find(anyTargets.begin(), anyTargets.end(), e.to) == anyTargets.end()) {
                anyTargets.push_back(e.to);
            }
        }
        if (g == 0)
            for (int i = 0; i < n; ++i) sources.push_back(i);
        std::vector<int> round;
        if (anyTargets.size() >= 2) {
            round = {anyTargets[0], anyTargets[1], anyTargets[0]};
        } else if (anyTargets.size() == 1) {
            for (int to : next[static_cast<std::size_t>(anyTargets[0])])
                if (to != anyTargets[0]) round = {anyTargets[0], to, anyTargets[0]};
        }
        // Otherwise a round of transitions from named states: depth first, a state met again on
        // the way closes it.
        for (std::size_t k = 0; k < sources.size() && round.empty(); ++k) {
            if (stamp[static_cast<std::size_t>(sources[k])] == static_cast<int>(g)) continue;
            std::vector<std::pair<int, std::size_t>> stack{{sources[k], 0}};
            stamp[static_cast<std::size_t>(sources[k])] = static_cast<int>(g);
            colour[static_cast<std::size_t>(sources[k])] = 1;
            while (!stack.empty() && round.empty()) {
                auto& [s, at] = stack.back();
                const auto& outs = next[static_cast<std::size_t>(s)];
                if (at == outs.size()) {
                    colour[static_cast<std::size_t>(s)] = 2;
                    stack.pop_back();
                    continue;
                }
                const int to = outs[at++];
                const auto ti = static_cast<std::size_t>(to);
                if (stamp[ti] != static_cast<int>(g)) {
                    stamp[ti] = static_cast<int>(g);
                    colour[ti] = 1;
                    via[ti] = s;
                    stack.emplace_back(to, 0);
                } else if (colour[ti] == 1) {
                    round = {to};
                    for (int back = s; back != to; back = via[static_cast<std::size_t>(back)])
                        round.push_back(back);
                    round.push_back(to);
                    std::reverse(round.begin() + 1, round.end() - 1);
                }
            }
        }
        for (std::size_t i : byGroup[g])
            if (edges[i].from >= 0) next[static_cast<std::size_t>(edges[i].from)].pop_back();
        if (round.empty()) continue;
        std::string names;
        for (int s : round)
            names += (names.empty() ? "" : " -> ") +
                     fmt::format("\"{}\"", states[static_cast<std::size_t>(s)].name);
        if (std::find(said.begin(), said.end(), names) != said.end()) continue;
        said.push_back(names);
        const auto& [parameter, value] = conditions[g];
        out.push_back(fmt::format("transitions: {} go round for ever{}", names,
                                  parameter.empty()
                                      ? std::string(" with no condition")
                                      : fmt::format(" while {} is {}", parameter, value)));
    }
}

std::vector<std::string> AnimatorController::problems() const {
    std::vector<std::string> out;
    // Names looked up by a map: a controller of thousands of states checks in a blink.
    std::unordered_map<std::string_view, int> index;
    for (int i = static_cast<int>(states.size()) - 1; i >= 0; --i)
        index[states[static_cast<std::size_t>(i)].name] = i;
    const auto stateIndex = [&index](const std::string& name) {
        auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    };
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name.empty())
            out.push_back(fmt::format("states[{}]: a state needs a name", i));
        if (stateIndex(states[i].name) != static_cast<int>(i))
            out.push_back(fmt::format("states[{}]: a second state \"{}\"", i, states[i].name));
        if (states[i].speed < 0.f) out.push_back(fmt::format("states[{}]: speed below 0", i));
        for (std::size_t k = 0; k < states[i].floats.size(); ++k) {
            const AnimFloat& f = states[i].floats[k];
            const TypeInfo* t = Types::find(f.component);
            const FieldInfo* field = t && t->isComponent ? t->field(f.field) : nullptr;
            if (!t || !t->isComponent)
                out.push_back(fmt::format("states[{}].floats[{}]: no component type \"{}\"", i, k,
                                          f.component));
            else if (!field || field->codec != &codecOf<float>())
                out.push_back(fmt::format("states[{}].floats[{}]: {} has no float field \"{}\"", i,
                                          k, f.component, f.field));
        }
    }
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimTransition& t = transitions[i];
        if (stateIndex(t.to) < 0)
            out.push_back(fmt::format("transitions[{}]: no state \"{}\"", i, t.to));
        if (!t.from.empty() && stateIndex(t.from) < 0)
            out.push_back(fmt::format("transitions[{}]: no state \"{}\"", i, t.from));
        if (t.crossfade < 0.f) out.push_back(fmt::format("transitions[{}]: crossfade below 0", i));
    }
    checkGraph(out);
    for (std::size_t i = 0; i < events.size(); ++i) {
        bool played = false;
        for (const AnimState& s : states) played = played || s.clip == events[i].clip;
        if (!played)
            out.push_back(fmt::format("events[{}]: no state plays clip \"{}\"", i, events[i].clip));
        if (events[i].op.empty()) out.push_back(fmt::format("events[{}]: an event needs an op", i));
    }
    return out;
}

}  // namespace engine
