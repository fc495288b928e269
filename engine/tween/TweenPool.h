#pragma once
// Inside the tween library: the pooled tween record and the pool. Only engine/tween includes it.
#include <vector>

#include "engine/tween/Tweens.h"

namespace engine {

// One pooled tween or delayed call. Vectors, Euler angles and floats use the first components
// of from/to; rotations keep their quaternions there (x, y, z, w).
struct Tweens::Tween {
    enum class State : std::uint8_t { Free, Waiting, Playing, Dead };

    Handle<Object> target;
    std::uint32_t gen = 1;
    TweenProperty property = TweenProperty::None;
    Ease ease = Ease::Unset;
    State state = State::Free;
    bool hasTarget = false;
    bool realTime = false;
    bool local = false;
    float delay = 0.f;
    float duration = 0.f;
    std::uint32_t path = 0;
    double elapsed = 0.0;
    std::uint64_t born = 0;
    glm::vec4 from{0.f};
    glm::vec4 to{0.f};
    float angle = 0.f;  // between the two rotations; 0 blends them linearly
    float invSinAngle = 0.f;
    float* value = nullptr;
    Callback done;

    bool live() const { return state == State::Waiting || state == State::Playing; }
};

struct Tweens::Impl {
    std::vector<Tween> pool;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> order;  // slots of live (and freshly killed) tweens, oldest first
    // Waypoints of path tweens; w is the distance along the path. Recycled with their room.
    std::vector<std::vector<glm::vec4>> paths;
    std::vector<std::uint32_t> freePaths;
    std::size_t capacity = 0;
    std::size_t live = 0;
    std::uint64_t lastFrame = 0;
    int sequenceCapacity = 0;
    TweenLog log = TweenLog::Default;
    bool recycle = true;
    bool safeMode = true;
    bool advancing = false;

    void reserve(std::size_t n);
    std::uint32_t acquire();
    std::uint32_t acquirePath(const glm::vec3* points, int count);

    // The tween stops being live; its slot stays in the order until the next pass sweeps it.
    void end(Tween& tw) {
        if (tw.property == TweenProperty::Path) freePaths.push_back(tw.path);
        if (++tw.gen == 0) tw.gen = 1;
        tw.state = Tween::State::Dead;
        --live;
    }

    void kill(Tween& tw) {
        tw.done.reset();
        end(tw);
    }

    void release(std::uint32_t slot) {
        pool[slot].state = Tween::State::Free;
        freeSlots.push_back(slot);
    }

    // The frame's pass over every tween (TweenRun.cpp).
    void pass(const Time& t);
    void complete(Tween& tw, Object* obj);
    // Only TweenRun.cpp calls these; inline lets the pass fold them in.
    inline bool step(std::uint32_t slot, const Time& t);
    inline void begin(Tween& tw, Object* obj);
    inline void beginPath(Tween& tw, const glm::vec3& start);
    inline static void beginRotation(Tween& tw, const glm::quat& start);
    inline glm::vec4 interpolate(const Tween& tw, float e) const;
    inline static glm::vec4 slerp(const Tween& tw, float e);
    inline static glm::vec4 pathPoint(const std::vector<glm::vec4>& pts, float e);
    inline glm::vec4 endValue(const Tween& tw) const;
    inline static void write(const Tween& tw, Object& obj, const glm::vec4& v);
};

}  // namespace engine
