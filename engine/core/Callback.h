#pragma once
// A callable with inline storage: completion callbacks and delayed calls are created by the
// thousand per frame, so they must never touch the heap.
#include <cstddef>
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
        using T = std::decay_t<F>;
        static_assert(sizeof(T) <= Size, "callback captures too much for inline storage");
        static_assert(alignof(T) <= alignof(std::max_align_t));
        new (buf_) T(std::forward<F>(f));
        call_ = [](void* p, Args... a) -> R { return (*static_cast<T*>(p))(std::forward<Args>(a)...); };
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
    explicit operator bool() const { return call_ != nullptr; }
    R operator()(Args... a) const { return call_(const_cast<unsigned char*>(buf_), std::forward<Args>(a)...); }

private:
    void copyFrom(const InplaceFunction& o) {
        if (o.ops_) o.ops_(buf_, const_cast<unsigned char*>(o.buf_), false);
        call_ = o.call_;
        ops_ = o.ops_;
    }
    void moveFrom(InplaceFunction& o) {
        if (o.ops_) o.ops_(buf_, o.buf_, true);
        call_ = o.call_;
        ops_ = o.ops_;
        o.reset();
    }

    alignas(std::max_align_t) unsigned char buf_[Size]{};
    R (*call_)(void*, Args...) = nullptr;
    void (*ops_)(void*, void*, bool) = nullptr;
};

using Callback = InplaceFunction<void()>;

}  // namespace engine
