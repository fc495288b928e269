#pragma once
// Base of every game and engine component. The scene calls the lifecycle hooks a type overrides;
// a type that does not override a hook is never called for it.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace engine {

class Object;
class Node;

// What the renderer looks for in a component, fixed by its type (a type that draws declares its
// own kDrawTag), so walking a scene for drawables needs no cast. A new kind of drawable adds a
// tag here and a case where the renderer gathers and draws.
enum class DrawTag : std::uint8_t {
    None,
    Camera,
    Mesh,    // Renderer
    Sprite,  // SpriteRenderer
    WorldText,
    Particles,  // ParticleEmitter
    Outline,
    // screen widgets: every tag from Widget on is one
    Widget,
    Canvas,
    Image,
    FillImage,
    TextLabel,
    Toggle,
};
constexpr bool isWidgetTag(DrawTag t) {
    return t >= DrawTag::Widget;
}

// Declares a component's type name (as written in authored data) and, optionally, its place in
// the execution order (lower runs first; the save file's component must start before all others).
#define ENGINE_COMPONENT(T)                           \
public:                                               \
    static constexpr std::string_view kTypeName = #T; \
    std::string_view typeName() const override {      \
        return kTypeName;                             \
    }

class Component : public Tracked {
public:
    static constexpr int kExecutionOrder = 0;
    static constexpr DrawTag kDrawTag = DrawTag::None;
    ~Component() override = default;

    virtual std::string_view typeName() const = 0;

    Object& object() const { return *object_; }
    Node& node() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    DrawTag drawTag() const { return drawTag_; }

    template <class T>
    T* get() const;

    // Timed routines: the first step runs now; they stop when the object is destroyed or
    // deactivated.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

    // Lifecycle, in the order the engine calls them.
    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(Object& /*other*/) {}
    virtual void onTriggerStay(Object& /*other*/) {}
    virtual void onTriggerExit(Object& /*other*/) {}
    virtual void onDestroy() {}
    // After setEnabled changed the flag (a type that overrides it is told; no other is).
    virtual void enabledChanged() {}

private:
    friend class Object;
    friend class Scene;
    friend class TemplatePool;
    Object* object_ = nullptr;
    int order_ = 0;
    unsigned flags_ = 0;
    std::uint64_t seq_ = 0;
    DrawTag drawTag_ = DrawTag::None;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
};

enum ComponentPhase : unsigned {
    kPhaseStart = 1,
    kPhaseUpdate = 2,
    kPhaseLateUpdate = 4,
    kPhaseFixedUpdate = 8,
    kPhaseTrigger = 16,
    kEnabledHook = 32,
};

inline void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (flags_ & kEnabledHook) enabledChanged();
}

struct ComponentTraits {
    int order = 0;
    unsigned flags = 0;
    DrawTag drawTag = DrawTag::None;
};

template <class T>
ComponentTraits traitsOf() {
    ComponentTraits t;
    t.order = T::kExecutionOrder;
    t.drawTag = T::kDrawTag;
    if constexpr (!std::is_same_v<decltype(&T::start), void (Component::*)()>)
        t.flags |= kPhaseStart;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>)
        t.flags |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
        t.flags |= kPhaseLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
        t.flags |= kPhaseFixedUpdate;
    using Trig = void (Component::*)(Object&);
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), Trig> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), Trig> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), Trig>)
        t.flags |= kPhaseTrigger;
    if constexpr (!std::is_same_v<decltype(&T::enabledChanged), void (Component::*)()>)
        t.flags |= kEnabledHook;
    return t;
}

}  // namespace engine
