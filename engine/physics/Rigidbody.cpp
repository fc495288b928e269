#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneContext.h"

namespace engine {

namespace {

// Freed bodies' blocks, kept for the next; the scene thread makes and destroys bodies, but the
// lab's and the tests' worlds may run on threads of their own.
struct BodyBlocks {
    std::mutex lock;
    std::vector<void*> free;
    std::size_t alive = 0;
};

// Never destroyed: a world torn down at exit may still hand back its bodies.
BodyBlocks& bodyBlocks() {
    static BodyBlocks* blocks = new BodyBlocks;
    return *blocks;
}

}  // namespace

void* Rigidbody::operator new(std::size_t size) {
    if (size == sizeof(Rigidbody)) {
        BodyBlocks& b = bodyBlocks();
        const std::lock_guard<std::mutex> hold(b.lock);
        ++b.alive;
        if (!b.free.empty()) {
            void* p = b.free.back();
            b.free.pop_back();
            return p;
        }
    }
    return ::operator new(size);
}

void Rigidbody::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == sizeof(Rigidbody)) {
        BodyBlocks& b = bodyBlocks();
        const std::lock_guard<std::mutex> hold(b.lock);
        --b.alive;
        if (b.free.size() < b.free.capacity()) {
            b.free.push_back(p);
            return;
        }
    }
    ::operator delete(p);
}

void Rigidbody::reserveSpare(std::size_t alive) {
    BodyBlocks& b = bodyBlocks();
    const std::lock_guard<std::mutex> hold(b.lock);
    // Room for every body alive going back at once, so a delete never grows the list.
    b.free.reserve(std::max(b.free.capacity(), b.alive + alive));
    while (b.free.size() + b.alive < alive) b.free.push_back(::operator new(sizeof(Rigidbody)));
}

void Rigidbody::awake() {
    physics().add(*this);
}
void Rigidbody::onDestroy() {
    physics().remove(*this);
}
void Rigidbody::enabledChanged() {
    physics().bodiesChanged();
}

}  // namespace engine
