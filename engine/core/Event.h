#pragma once
// Multicast callback lists. A subscriber is an (object, member function) pair stored as two
// pointers, so subscribing and firing never allocate per call. Subscribers run in the order they
// subscribed; a list changed while it fires does not disturb that firing.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    template <class T, void (T::*M)(Args...)>
    void subscribe(T* obj) {
        entries_.push_back({obj, &thunk<T, M>});
    }
    template <class T, void (T::*M)(Args...)>
    void unsubscribe(T* obj) {
        auto it = std::find(entries_.begin(), entries_.end(), Entry{obj, &thunk<T, M>});
        if (it != entries_.end()) entries_.erase(it);
    }
    template <class T, void (T::*M)(Args...)>
    bool contains(T* obj) const {
        return std::find(entries_.begin(), entries_.end(), Entry{obj, &thunk<T, M>}) !=
               entries_.end();
    }
    // Plain functions (tests, tools).
    void subscribe(void (*fn)(void*, Args...), void* ctx) { entries_.push_back({ctx, fn}); }
    void unsubscribe(void (*fn)(void*, Args...), void* ctx) {
        auto it = std::find(entries_.begin(), entries_.end(), Entry{ctx, fn});
        if (it != entries_.end()) entries_.erase(it);
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    void fire(Args... args) {
        if (entries_.empty()) return;
        // A snapshot keeps the firing stable while subscribers subscribe or unsubscribe; a short
        // list is copied on the stack, so firing it allocates nothing.
        constexpr std::size_t kOnStack = 8;
        if (entries_.size() <= kOnStack) {
            Entry snapshot[kOnStack];
            const std::size_t n = entries_.size();
            std::copy(entries_.begin(), entries_.end(), snapshot);
            for (std::size_t i = 0; i < n; ++i) snapshot[i].fn(snapshot[i].obj, args...);
            return;
        }
        firing_.assign(entries_.begin(), entries_.end());
        auto local = std::move(firing_);
        firing_ = {};
        for (auto& e : local) e.fn(e.obj, args...);
        if (firing_.capacity() < local.capacity()) firing_ = std::move(local);
    }

private:
    struct Entry {
        void* obj;
        void (*fn)(void*, Args...);
        bool operator==(const Entry& o) const { return obj == o.obj && fn == o.fn; }
    };
    template <class T, void (T::*M)(Args...)>
    static void thunk(void* o, Args... a) {
        (static_cast<T*>(o)->*M)(a...);
    }
    std::vector<Entry> entries_;
    std::vector<Entry> firing_;
};

}  // namespace engine
