// Global operator new and delete of the test binary, counting allocations while enabled.
// Under AddressSanitizer these replace the sanitizer's own; memory still goes through its malloc.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "support/AllocCounter.h"

namespace {

// Constant-initialised, so operator new may run before any dynamic initialiser. Each thread
// counts its own: a test measures the thread that runs the frames, not the save writer beside it.
thread_local std::size_t g_count = 0;
thread_local bool g_enabled = false;

void* allocate(std::size_t size) {
    if (g_enabled) ++g_count;
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (g_enabled) ++g_count;
    const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, a, size ? size : 1) == 0) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

template <class F>
void* noThrow(F f) noexcept {
    try {
        return f();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace engine_test {

void AllocCounter::start() {
    g_count = 0;
    g_enabled = true;
}
std::size_t AllocCounter::stop() {
    g_enabled = false;
    return g_count;
}
std::size_t AllocCounter::count() {
    return g_count;
}
bool AllocCounter::counting() {
    return g_enabled;
}

}  // namespace engine_test

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return noThrow([n] { return allocate(n); });
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return noThrow([n] { return allocate(n); });
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return noThrow([n, a] { return allocateAligned(n, a); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return noThrow([n, a] { return allocateAligned(n, a); });
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
