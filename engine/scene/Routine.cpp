#include "engine/scene/Routine.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneContext.h"

namespace engine {

namespace {
// Frames by size class (multiples of kFrameStep up to kLargestKept bytes); a freed block goes on
// the list of its class and is handed out again.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kLargestKept = 4096;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock*& freeFrames(std::size_t cls) {
    static FreeBlock* lists[kLargestKept / kFrameStep + 1] = {};
    return lists[cls];
}
std::size_t frameClass(std::size_t size) {
    return (size + kFrameStep - 1) / kFrameStep;
}
}  // namespace

void* Routine::allocateFrame(std::size_t size) {
    const std::size_t cls = frameClass(size);
    if (cls * kFrameStep > kLargestKept) return ::operator new(size);
    FreeBlock*& head = freeFrames(cls);
    if (FreeBlock* b = head) {
        head = b->next;
        return b;
    }
    return ::operator new(cls* kFrameStep);
}

void Routine::freeFrame(void* p, std::size_t size) {
    const std::size_t cls = frameClass(size);
    if (cls * kFrameStep > kLargestKept) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = freeFrames(cls);
    freeFrames(cls) = b;
}

void Routine::keepFrames(std::size_t each, std::size_t largest) {
    for (std::size_t cls = 1; cls * kFrameStep <= std::min(largest, kLargestKept); ++cls) {
        std::size_t kept = 0;
        for (const FreeBlock* b = freeFrames(cls); b && kept < each; b = b->next) ++kept;
        for (; kept < each; ++kept) freeFrame(::operator new(cls* kFrameStep), cls * kFrameStep);
    }
}

void WaitSeconds::await_suspend(co::coroutine_handle<Routine::promise_type> h) noexcept {
    h.promise().waitFrame = false;
    h.promise().resumeAt = time().time + seconds;
}

void Routines::reserve(std::size_t n) {
    entries_.reserve(n);
    free_.reserve(n);
    due_.reserve(n);
}

RoutineHandle Routines::start(Component& owner, Routine r) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({});
    }
    Entry& e = entries_[slot];
    e.h = r.release();
    e.owner = Handle<Component>(&owner);
    e.live = true;
    e.startFrame = time().frameCount;
    RoutineHandle handle{slot + 1, e.gen};
    // The first step runs now, in the frame the routine starts.
    if (!step(entries_[slot])) release(slot);
    return handle;
}

bool Routines::step(Entry& e) {
    Component* owner = e.owner.get();
    if (!owner || owner->object().pendingDestroy() || !owner->object().activeInHierarchy())
        return false;
    auto h = e.h;
    h.promise().waitFrame = false;
    h.promise().resumeAt = 0.0;
    h.resume();
    return !h.promise().done;
}

void Routines::release(std::uint32_t slot) {
    Entry& e = entries_[slot];
    if (!e.live) return;
    if (e.h) e.h.destroy();
    e.h = {};
    e.owner.reset();
    e.live = false;
    if (++e.gen == 0) e.gen = 1;
    free_.push_back(slot);
}

void Routines::stop(RoutineHandle h) {
    if (!h || h.slot - 1 >= entries_.size()) return;
    Entry& e = entries_[h.slot - 1];
    if (e.live && e.gen == h.gen) release(h.slot - 1);
}

bool Routines::isRunning(RoutineHandle h) const {
    if (!h || h.slot - 1 >= entries_.size()) return false;
    const Entry& e = entries_[h.slot - 1];
    return e.live && e.gen == h.gen;
}

void Routines::stopAll(const Component& owner) {
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].live && entries_[i].owner.get() == &owner) release(i);
}

void Routines::advance() {
    const double now = time().time;
    // Routines started during this phase took their first step already; they wait for the next.
    const std::size_t n = entries_.size();
    std::vector<std::uint32_t>& due = due_;
    due.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.live) continue;
        Component* owner = e.owner.get();
        if (!owner || owner->object().pendingDestroy() || !owner->object().activeInHierarchy()) {
            release(i);
            continue;
        }
        auto& p = e.h.promise();
        // A routine waiting a frame that was started this frame resumes next frame.
        if (p.waitFrame && e.startFrame == time().frameCount) continue;
        if (p.waitFrame || now + 1e-6 >= p.resumeAt) due.push_back(i);
    }
    for (std::uint32_t i : due) {
        Entry& e = entries_[i];
        if (!e.live) continue;  // stopped by an earlier routine this phase
        const std::uint32_t gen = e.gen;
        bool more = step(e);
        // step may have grown entries_; index again.
        Entry& again = entries_[i];
        if (again.gen == gen && !more) release(i);
    }
}

void Routines::clear() {
    for (std::uint32_t i = 0; i < entries_.size(); ++i) release(i);
}

std::size_t Routines::running() const {
    std::size_t n = 0;
    for (auto& e : entries_)
        if (e.live) ++n;
    return n;
}

RoutineHandle Component::startRoutine(Routine r) {
    return routines().start(*this, std::move(r));
}
void Component::stopRoutine(RoutineHandle h) {
    routines().stop(h);
}
void Component::stopAllRoutines() {
    routines().stopAll(*this);
}

}  // namespace engine
