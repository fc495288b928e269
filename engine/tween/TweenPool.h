#pragma once
// Inside the tween library: the pooled tween records and the pool. Only engine/tween includes it.
//
// A running tween reads one cache line a frame: its hot record holds the target, the clock and
// the two ends of a vector, rotation or float tween. What only starts, ends, rotations and paths
// need (the callback; the slerp angle and the waypoints) lives in parallel arrays, touched rarely.
#include <vector>

#include "engine/tween/Tweens.h"

namespace engine {

// Vectors and Euler angles use the first three components of from/to; rotations keep their
// quaternions there (x, y, z, w).
struct TweenVectors {
    glm::vec4 from;
    glm::vec4 to;
};
// A plain float tween writes through `value`. It multiplies by 1 / duration where the others
// divide: the division is the slowest step of the cheapest kind of tween. `endRun` is the first
// run time at which it ends, the same test as the others' in one comparison.
struct TweenScalar {
    float from;
    float to;
    float* value;
    double invDuration;
    double endRun;
};

struct alignas(64) Tweens::Tween {
    // FloatPlaying: a playing float tween on an object, the pass's fast case in one test.
    enum class State : std::uint8_t { Free, Waiting, Playing, FloatPlaying, Dead };
    enum Flag : std::uint8_t {
        kHasTarget = 1,
        kRealTime = 2,
        kLocal = 4,
        kFresh = 8,  // not stepped yet: the pass of its creation frame advances it by 0
    };

    union {  // first: the vectors' alignment would otherwise pad the record
        TweenVectors v;
        TweenScalar f;
    };
    Handle<Object> target;
    union {
        std::uint64_t born;    // while kFresh: the frame it was created in
        double elapsed = 0.0;  // then: the seconds it has run, its delay included
    };
    float delay = 0.f;
    float duration = 0.f;
    std::uint32_t gen = 1;
    TweenProperty property = TweenProperty::None;
    Ease ease = Ease::Unset;
    State state = State::Free;
    std::uint8_t flags = 0;

    Tween() : v{} {}
    bool playing() const { return state == State::Playing || state == State::FloatPlaying; }
    bool live() const { return state == State::Waiting || playing(); }
    bool has(Flag f) const { return (flags & f) != 0; }
    void set(Flag f, bool on) { flags = static_cast<std::uint8_t>(on ? flags | f : flags & ~f); }
};

// The callback of a tween, beside its hot record at the same slot: one cache line each, the two
// lines a new tween writes.
struct alignas(64) Tweens::TweenExtra {
    Callback done;
};

// How a rotation or a path tween moves, at the same slot.
struct TweenRoute {
    std::uint32_t path = 0;
    float angle = 0.f;  // between the two rotations; 0 blends them linearly
    float invSinAngle = 0.f;
};

struct Tweens::Impl {
    static_assert(sizeof(Tween) == 64, "a tween's hot record is one cache line");

    std::vector<Tween> pool;
    std::vector<TweenExtra> extra;
    std::vector<TweenRoute> routes;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> order;  // slots of live (and freshly killed) tweens, oldest first
    // Waypoints of path tweens; w is the distance along the path. Recycled with their room.
    std::vector<std::vector<glm::vec4>> paths;
    std::vector<std::uint32_t> freePaths;
    // The count the set-up asked for; running more than that doubles it (and the verbose log says
    // so). The slots behind it are made separately, ahead of need (makeRoom).
    std::size_t capacity = 0;
    std::size_t used = 0;  // slots taken: live tweens and those ended but not yet swept
    std::size_t live = 0;
    std::uint64_t lastFrame = 0;
    int sequenceCapacity = 0;
    TweenLog log = TweenLog::Default;
    bool recycle = true;
    bool safeMode = true;
    bool advancing = false;

    static constexpr std::size_t kWarmAhead = 12;
    // Slots for n tweens at once, built now and waiting in the free list.
    void makeRoom(std::size_t n);
    std::uint32_t acquire() {
        if (used == capacity) [[unlikely]]
            passCapacity();
        ++used;
        if (freeSlots.empty()) [[unlikely]]
            return grow();
        const std::uint32_t s = freeSlots.back();
        freeSlots.pop_back();
        // Bursts start tweens by the hundred: the lines of those a few further on are asked for
        // now, to be written.
        if (freeSlots.size() >= kWarmAhead) {
            const std::uint32_t next = freeSlots[freeSlots.size() - kWarmAhead];
            __builtin_prefetch(&pool[next], 1);
            __builtin_prefetch(&extra[next], 1);
        }
        return s;
    }
    void passCapacity();
    std::uint32_t grow();  // a new slot at the end of the pool, when no room was made ahead
    std::uint32_t acquirePath(const glm::vec3* points, int count);
    // The end rotation of a rotation tween, from Euler degrees. A burst turns hundreds of
    // objects by the same angles: the last conversion is kept.
    glm::vec4 turn(const glm::vec3& euler);
    glm::vec3 lastTurnEuler{0.f};
    glm::vec4 lastTurn{0.f};
    bool hasTurn = false;

    Tween* at(std::uint32_t slot, std::uint32_t gen) {
        if (slot >= pool.size()) return nullptr;
        Tween& tw = pool[slot];
        return tw.gen == gen && tw.live() ? &tw : nullptr;
    }
    std::uint32_t slotOf(const Tween& tw) const {
        return static_cast<std::uint32_t>(&tw - pool.data());
    }

    // The tween stops being live; its slot stays in the order until the next pass sweeps it.
    void end(Tween& tw) {
        if (tw.property == TweenProperty::Path) freePaths.push_back(routes[slotOf(tw)].path);
        if (++tw.gen == 0) tw.gen = 1;
        tw.state = Tween::State::Dead;
        --live;
    }

    void kill(Tween& tw) {
        extra[slotOf(tw)].done.reset();
        end(tw);
    }

    void release(std::uint32_t slot) {
        pool[slot].state = Tween::State::Free;
        freeSlots.push_back(slot);
        --used;
    }

    // The frame's pass over every tween (TweenRun.cpp).
    struct FrameClock {
        double scaled;
        double unscaled;
        std::uint64_t frame;
        std::uint64_t removals;  // Registry::removals() as the last pass began
    };
    std::uint64_t removalsAtLastPass = ~std::uint64_t{0};  // none yet: look every target up
    void pass(const Time& t);
    void complete(Tween& tw, Object* obj);
    // Only TweenRun.cpp calls these; inline lets the pass fold them in.
    inline bool stepFloat(Tween& tw, const FrameClock& clock, bool targetsKnown);
    bool step(std::uint32_t slot, const FrameClock& clock);
    inline void advanceTo(Tween& tw, Object& obj, double run);
    void advanceVector(Tween& tw, Object& obj, double run);
    inline void begin(Tween& tw, Object* obj);
    inline void beginPath(Tween& tw, const glm::vec3& start);
    inline void beginRotation(Tween& tw, const glm::quat& start);
    inline glm::vec4 slerp(const Tween& tw, float e) const;
    inline static glm::vec4 pathPoint(const std::vector<glm::vec4>& pts, float e);
    inline static void write(const Tween& tw, Object& obj, const glm::vec4& v);
};

}  // namespace engine
