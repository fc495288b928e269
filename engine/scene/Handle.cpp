#include "engine/scene/Handle.h"

#include <algorithm>

namespace engine {

std::vector<Registry::Slot>& Registry::table() {
    static std::vector<Slot> t(1);  // slot 0 stays unused
    return t;
}
std::vector<std::uint32_t>& Registry::freeList() {
    static std::vector<std::uint32_t> f;
    return f;
}

Id Registry::add(Tracked* p) {
    if (suspended()) return {};
    auto& t = table();
    auto& f = freeList();
    std::uint32_t slot;
    if (!f.empty()) {
        slot = f.back();
        f.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(t.size());
        t.push_back({});
        slots_ = t.data();
        size_ = t.size();
    }
    t[slot].ptr = p;
    return {slot, t[slot].gen};
}

void Registry::reserve(std::size_t more) {
    auto& t = table();
    auto& f = freeList();
    const std::size_t n = t.size() + more;
    if (t.capacity() < n) {
        t.reserve(std::max(n, t.capacity() * 3 / 2));  // not one by one
        slots_ = t.data();
        size_ = t.size();
    }
    if (f.capacity() < n) f.reserve(std::max(n, f.capacity() * 3 / 2));
}

void Registry::renumberFree() {
    auto& f = freeList();
    std::sort(f.begin(), f.end(), [](std::uint32_t a, std::uint32_t b) { return a > b; });
}

void Registry::remove(Id id) {
    auto& t = table();
    if (id.slot == 0 || id.slot >= t.size() || t[id.slot].gen != id.gen) return;
    t[id.slot].ptr = nullptr;
    if (++t[id.slot].gen == 0) t[id.slot].gen = 1;
    ++removals_;
    freeList().push_back(id.slot);
}

std::size_t Registry::liveCount() {
    std::size_t n = 0;
    for (auto& s : table())
        if (s.ptr) ++n;
    return n;
}

}  // namespace engine
