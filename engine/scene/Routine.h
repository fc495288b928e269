#pragma once
// Timed routines on C++20 coroutines. A routine's first step runs in the frame it is started;
// `co_await nextFrame()` resumes it in the next frame's routine phase, `co_await seconds(s)` once
// s seconds of game time have passed.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/scene/Handle.h"

namespace engine {

class Component;

struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;
    explicit operator bool() const { return gen != 0; }
};

class Routine {
public:
    struct promise_type {
        double resumeAt = 0.0;  // game time; 0 with waitFrame means "next frame"
        bool waitFrame = false;
        bool done = false;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // A routine's frame comes from blocks kept for reuse, so starting one allocates
        // nothing once routines of its size have run before.
        static void* operator new(std::size_t size) { return allocateFrame(size); }
        static void operator delete(void* p, std::size_t size) { freeFrame(p, size); }
    };
    static void* allocateFrame(std::size_t size);
    static void freeFrame(void* p, std::size_t size);
    // Keeps `each` blocks of every size up to `largest` bytes ready, so that the first routines
    // of those sizes (a fresh game's) allocate nothing either.
    static void keepFrames(std::size_t each, std::size_t largest);
    Routine() = default;
    explicit Routine(co::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    co::coroutine_handle<promise_type> release() {
        auto h = h_;
        h_ = {};
        return h;
    }

private:
    co::coroutine_handle<promise_type> h_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h) noexcept {
        h.promise().waitFrame = true;
    }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() {
    return {};
}
inline WaitSeconds seconds(float s) {
    return {s};
}

// Runs all routines of the world; the frame loop advances it once per frame.
class Routines {
public:
    RoutineHandle start(Component& owner, Routine r);
    void stop(RoutineHandle h);
    void stopAll(const Component& owner);
    void advance();  // the routine phase of a frame
    // Room for n routines running at once, so starting them allocates nothing.
    void reserve(std::size_t n);
    void clear();
    std::size_t running() const;
    bool isRunning(RoutineHandle h) const;

private:
    struct Entry {
        co::coroutine_handle<Routine::promise_type> h{};
        Handle<Component> owner;
        std::uint32_t gen = 1;
        bool live = false;
        std::uint64_t startFrame = 0;
    };
    bool step(Entry& e);  // resumes once; false when finished or its owner is gone
    void release(std::uint32_t slot);
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> due_;  // scratch of advance(), kept so a frame allocates nothing
};

}  // namespace engine
