#pragma once
// Handles to scene objects and components. Every object and component registers in one slot
// table with a generation count; a handle holds (slot, generation) and reports null once its
// target is destroyed, so no code ever dereferences a dead object.
#include <cstdint>
#include <vector>

namespace engine {

struct Id {
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;  // 0: null
    bool operator==(const Id&) const = default;
};

class Tracked;

class Registry {
public:
    static Id add(Tracked* p);
    static void remove(Id id);
    // Inline and free of guards: tweens and handles look up thousands of objects a frame. No
    // slot's generation is ever 0, so a null id needs no test of its own.
    static Tracked* find(Id id) {
        if (id.slot >= size_) return nullptr;
        const Slot& s = slots_[id.slot];
        return s.gen == id.gen ? s.ptr : nullptr;
    }
    static std::size_t liveCount();
    // How many objects and components have gone so far: while it stands still, every target
    // found alive before is still alive, and a caller need not look it up again.
    static std::uint64_t removals() { return removals_; }
    // While suspended, new objects get no identity (a pool making copies ahead of need, which
    // take theirs when handed out, so the slots go out in the same order as without a pool).
    static void setSuspended(bool s) { suspended() = s; }
    // Room for n more identities, so that many coming into use allocates nothing.
    static void reserve(std::size_t more);
    // From now on the free slots go out lowest first, as they would in a process that has just
    // made as many: the identities of a run (and so the order of equal trigger calls) then do
    // not depend on what this process made and deleted before it.
    static void renumberFree();

private:
    struct Slot {
        Tracked* ptr = nullptr;
        std::uint32_t gen = 1;
    };
    static bool& suspended() {
        static bool s = false;
        return s;
    }
    static std::vector<Slot>& table();
    static std::vector<std::uint32_t>& freeList();
    // The table's storage as of its last growth; zero before the first object, so constant
    // initialised and usable by objects made during static initialisation.
    static inline Slot* slots_ = nullptr;
    static inline std::size_t size_ = 0;
    static inline std::uint64_t removals_ = 0;
};

class Tracked {
public:
    Tracked() : id_(Registry::add(this)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { Registry::remove(id_); }
    Id id() const { return id_; }
    // A pool keeping an object between uses: it gives up its identity when the scene would
    // delete it (every handle to it goes null) and takes a new one when it is handed out
    // again, at the moments a deleted and a new object would.
    void dropId() {
        Registry::remove(id_);
        id_ = {};
    }
    void takeId() { id_ = Registry::add(this); }

private:
    Id id_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : id_(p ? static_cast<const Tracked*>(p)->id() : Id{}) {}  // NOLINT
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& o) : Handle(o.get()) {}  // NOLINT

    T* get() const { return static_cast<T*>(dynamicFind()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    Id id() const { return id_; }
    void reset() { id_ = {}; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }

private:
    Tracked* dynamicFind() const { return Registry::find(id_); }
    Id id_;
};

}  // namespace engine
