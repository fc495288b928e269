#pragma once
// Multicast callback lists. A subscriber is an (object, member function) pair stored as two
// pointers, so subscribing and firing never allocate per call. Subscribers run in the order they
// subscribed; a list changed while it fires does not disturb that firing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    template <class T, void (T::*M)(Args...)>
    void subscribe(T* obj) {
        add({obj, &thunk<T, M>});
    }
    template <class T, void (T::*M)(Args...)>
    void unsubscribe(T* obj) {
        remove({obj, &thunk<T, M>});
    }
    template <class T, void (T::*M)(Args...)>
    bool contains(T* obj) const {
        const Entry e{obj, &thunk<T, M>};
        return std::find(begin(), end(), e) != end();
    }
    // Plain functions (tests, tools).
    void subscribe(void (*fn)(void*, Args...), void* ctx) { add({ctx, fn}); }
    void unsubscribe(void (*fn)(void*, Args...), void* ctx) { remove({ctx, fn}); }

    bool empty() const { return size() == 0; }
    std::size_t size() const { return spilled_ ? more_.size() : count_; }
    void clear() {
        count_ = 0;
        more_.clear();
        spilled_ = false;
    }

    void fire(Args... args) {
        const std::size_t n = size();
        if (n == 0) return;
        // A snapshot keeps the firing stable while subscribers subscribe or unsubscribe; a short
        // list is copied on the stack, so firing it allocates nothing.
        if (n <= kInline) {
            Entry snapshot[kInline];
            std::copy(begin(), end(), snapshot);
            for (std::size_t i = 0; i < n; ++i) snapshot[i].fn(snapshot[i].obj, args...);
            return;
        }
        firing_.assign(begin(), end());
        auto local = std::move(firing_);
        firing_ = {};
        for (auto& e : local) e.fn(e.obj, args...);
        if (firing_.capacity() < local.capacity()) firing_ = std::move(local);
    }

private:
    struct Entry {
        void* obj = nullptr;
        void (*fn)(void*, Args...) = nullptr;
        bool operator==(const Entry& o) const { return obj == o.obj && fn == o.fn; }
    };
    template <class T, void (T::*M)(Args...)>
    static void thunk(void* o, Args... a) {
        (static_cast<T*>(o)->*M)(a...);
    }
    const Entry* begin() const { return spilled_ ? more_.data() : inline_.data(); }
    const Entry* end() const { return begin() + size(); }
    void add(const Entry& e) {
        if (!spilled_ && count_ < kInline) {
            inline_[count_++] = e;
            return;
        }
        if (!spilled_) {
            more_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(count_));
            spilled_ = true;
        }
        more_.push_back(e);
    }
    void remove(const Entry& e) {
        if (spilled_) {
            auto it = std::find(more_.begin(), more_.end(), e);
            if (it != more_.end()) more_.erase(it);
            return;
        }
        Entry* last = inline_.data() + count_;
        Entry* it = std::find(inline_.data(), last, e);
        if (it == last) return;
        std::copy(it + 1, last, it);
        --count_;
    }

    // The first subscribers are kept in the event itself, so an event first subscribed to in
    // play (a finish taking the touches) allocates nothing; past them the list moves out.
    static constexpr std::size_t kInline = 8;
    std::array<Entry, kInline> inline_{};
    std::size_t count_ = 0;  // in inline_, until the list moves out
    bool spilled_ = false;
    std::vector<Entry> more_;
    std::vector<Entry> firing_;
};

}  // namespace engine
