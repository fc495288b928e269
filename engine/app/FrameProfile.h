#pragma once
// Where the frames' time goes, phase by phase (`stackrun --headless --profile`): the world marks
// the end of each phase of a frame; at the end of the run the report gives, per phase, the
// median, the 99th percentile and the worst frame in microseconds, and the heap allocations per
// frame where the executable counts them.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FrameProfile {
public:
    enum Phase {
        kInput,
        kPhysics,
        kFirstFrame,
        kUpdate,
        kRoutines,
        kTweens,
        kLateUpdate,
        kDestruction,
        kReload,
        kDrawList,  // marked by a renderer that builds its lists before its driver calls
        kRender,
        kPhaseCount
    };
    static const char* phaseName(int phase);

    // Counts the heap allocations made so far; set by an executable that counts them.
    static std::size_t (*allocationCounter)();

    // Room for `frames` frames is made now, so recording them allocates nothing.
    void start(std::size_t frames);
    bool enabled() const { return enabled_; }

    void beginFrame() {
        if (!enabled_) return;
        allocAtStart_ = allocationCounter ? allocationCounter() : 0;
        last_ = Clock::now();
        current_ = {};
    }
    // The phase that has just ended.
    void mark(Phase p) {
        if (!enabled_) return;
        const Clock::time_point now = Clock::now();
        current_[p] += std::chrono::duration<float, std::micro>(now - last_).count();
        last_ = now;
    }
    void endFrame();

    std::size_t frames() const { return phases_.size(); }
    // The last frame recorded: one phase's microseconds (kPhaseCount: the whole frame).
    float lastFrame(int p) const;
    struct Figures {
        double p50 = 0.0, p99 = 0.0, max = 0.0;
    };
    // Of one phase (kPhaseCount: the whole frame), in microseconds.
    Figures phase(int p) const;
    Figures allocations() const;
    // The report: a heading and a line per phase, the whole frame and the allocations.
    std::string report() const;

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_ = false;
    Clock::time_point last_;
    std::size_t allocAtStart_ = 0;
    std::array<float, kPhaseCount> current_{};
    std::vector<std::array<float, kPhaseCount>> phases_;
    std::vector<std::uint32_t> allocs_;
};

}  // namespace engine
