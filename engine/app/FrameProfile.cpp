#include "engine/app/FrameProfile.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

std::size_t (*FrameProfile::allocationCounter)() = nullptr;

const char* FrameProfile::phaseName(int phase) {
    static const char* const kNames[] = {"input",    "physics",   "first-frame", "update",
                                         "routines", "tweens",    "late update", "destruction",
                                         "reload",   "draw list", "render"};
    return phase >= 0 && phase < kPhaseCount ? kNames[phase] : "frame";
}

void FrameProfile::start(std::size_t frames) {
    enabled_ = true;
    phases_.clear();
    allocs_.clear();
    phases_.reserve(frames + 1);
    allocs_.reserve(frames + 1);
}

void FrameProfile::endFrame() {
    if (!enabled_) return;
    const std::size_t allocs = allocationCounter ? allocationCounter() - allocAtStart_ : 0;
    // Past the room made at the start, frames are not recorded: recording must not allocate.
    if (phases_.size() == phases_.capacity()) return;
    phases_.push_back(current_);
    allocs_.push_back(static_cast<std::uint32_t>(allocs));
}

float FrameProfile::lastFrame(int p) const {
    if (phases_.empty()) return 0.f;
    const auto& f = phases_.back();
    if (p >= 0 && p < kPhaseCount) return f[static_cast<std::size_t>(p)];
    float sum = 0.f;
    for (float v : f) sum += v;
    return sum;
}

namespace {
template <class T>
FrameProfile::Figures figuresOf(std::vector<T> v) {
    FrameProfile::Figures f;
    if (v.empty()) return f;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
        return static_cast<double>(v[std::min(i, v.size() - 1)]);
    };
    f.p50 = at(0.5);
    f.p99 = at(0.99);
    f.max = static_cast<double>(v.back());
    return f;
}
}  // namespace

FrameProfile::Figures FrameProfile::phase(int p) const {
    std::vector<float> v;
    v.reserve(phases_.size());
    for (const auto& f : phases_) {
        float t = 0.f;
        if (p >= 0 && p < kPhaseCount)
            t = f[static_cast<std::size_t>(p)];
        else
            for (float x : f) t += x;
        v.push_back(t);
    }
    return figuresOf(std::move(v));
}

FrameProfile::Figures FrameProfile::allocations() const {
    return figuresOf(allocs_);
}

std::string FrameProfile::report() const {
    std::string out = fmt::format("PROFILE {} frames, microseconds per frame:\n", frames());
    out += fmt::format("  {:<12} {:>9} {:>9} {:>9}\n", "phase", "p50", "p99", "max");
    for (int p = 0; p <= kPhaseCount; ++p) {
        const Figures f = phase(p);
        out +=
            fmt::format("  {:<12} {:>9.1f} {:>9.1f} {:>9.1f}\n", phaseName(p), f.p50, f.p99, f.max);
    }
    if (allocationCounter) {
        const Figures a = allocations();
        out += fmt::format("  {:<12} {:>9.0f} {:>9.0f} {:>9.0f}\n", "allocations", a.p50, a.p99,
                           a.max);
    } else {
        out += fmt::format("  {:<12} not counted in this build\n", "allocations");
    }
    return out;
}

}  // namespace engine
