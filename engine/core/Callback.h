#pragma once
// A callable with inline storage: completion callbacks and delayed calls are created by the
// thousand per frame, so they must never touch the heap.
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig, std::size_t Size = 48>
class InplaceFunction;

template <class R, class... Args, std::size_t Size>
class InplaceFunction<R(Args...), Size> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}

    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InplaceFunction>>>
    InplaceFunction(F&& f) {  // NOLINT: implicit like std::function
        build(std::forward<F>(f));
    }

    InplaceFunction(const InplaceFunction& o) { copyFrom(o); }
    InplaceFunction(InplaceFunction&& o) noexcept { moveFrom(o); }
    InplaceFunction& operator=(const InplaceFunction& o) {
        if (this != &o) {
            reset();
            copyFrom(o);
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& o) noexcept {
        if (this != &o) {
            reset();
            moveFrom(o);
        }
        return *this;
    }
    ~InplaceFunction() { reset(); }

    void reset() {
        if (ops_) ops_(nullptr, buf_, false);
        ops_ = nullptr;
        call_ = nullptr;
    }
    // Replaces the callable by f, built where it is kept: a callback handed straight to its
    // owner is not built first and copied after.
    template <class F>
    void emplace(F&& f) {
        if constexpr (std::is_same_v<std::decay_t<F>, InplaceFunction>) {
            *this = std::forward<F>(f);
        } else {
            reset();
            if constexpr (!std::is_same_v<std::decay_t<F>, std::nullptr_t>)
                build(std::forward<F>(f));
        }
    }
    explicit operator bool() const { return call_ != nullptr; }
    R operator()(Args... a) const {
        return call_(const_cast<unsigned char*>(buf_), std::forward<Args>(a)...);
    }

private:
    template <class F>
    void build(F&& f) {
        using T = std::decay_t<F>;
        static_assert(sizeof(T) <= Size, "callback captures too much for inline storage");
        static_assert(alignof(T) <= alignof(std::max_align_t));
        new (buf_) T(std::forward<F>(f));
        call_ = [](void* p, Args... a) -> R {
            return (*static_cast<T*>(p))(std::forward<Args>(a)...);
        };
        // Most callbacks capture a few pointers and numbers: those are copied as bytes and need
        // no destruction, so they have no operations to call.
        if constexpr (!std::is_trivially_copyable_v<T> || !std::is_trivially_destructible_v<T>) {
            ops_ = [](void* dst, void* src, bool move) {
                if (!dst) {
                    static_cast<T*>(src)->~T();
                } else if (move) {
                    new (dst) T(std::move(*static_cast<T*>(src)));
                } else {
                    new (dst) T(*static_cast<const T*>(src));
                }
            };
        }
    }

    void copyFrom(const InplaceFunction& o) {
        if (o.ops_) {
            o.ops_(buf_, const_cast<unsigned char*>(o.buf_), false);
        } else {
            std::memcpy(buf_, o.buf_, Size);
        }
        call_ = o.call_;
        ops_ = o.ops_;
    }
    void moveFrom(InplaceFunction& o) {
        if (o.ops_) {
            o.ops_(buf_, o.buf_, true);
        } else {
            std::memcpy(buf_, o.buf_, Size);
        }
        call_ = o.call_;
        ops_ = o.ops_;
        o.reset();
    }

    // Not cleared: only what is built in it is read.
    alignas(std::max_align_t) unsigned char buf_[Size];
    R (*call_)(void*, Args...) = nullptr;
    void (*ops_)(void*, void*, bool) = nullptr;
};

using Callback = InplaceFunction<void()>;

}  // namespace engine
