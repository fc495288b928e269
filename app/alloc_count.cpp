// The executable's global operator new and delete, counting each thread's allocations, so
// --profile can say how many each frame makes (a counter increment is all they add).
#include <cstddef>
#include <cstdlib>
#include <new>

#include "engine/app/FrameProfile.h"

namespace {

// Constant-initialised (operator new may run before main), one per thread: the profile counts
// what the thread running the frames allocates, not the save writer beside it.
thread_local std::size_t g_allocations = 0;

std::size_t allocations() {
    return g_allocations;
}

void* allocate(std::size_t size) {
    ++g_allocations;
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

// Set before main runs; nothing reads it earlier.
const bool g_hooked = [] {
    engine::FrameProfile::allocationCounter = allocations;
    return true;
}();

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
