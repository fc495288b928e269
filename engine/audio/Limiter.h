#pragma once
// The master's peak limiter: looks a little ahead, so the gain is already down when a peak
// arrives, and comes back up slowly, so no sample of the mix passes its ceiling and it does not
// pump. Costs its lookahead in latency (about 1.5 ms).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace engine {

class Limiter {
public:
    static constexpr int kLookahead = 64;

    explicit Limiter(float ceiling = 0.84f, float releaseSeconds = 0.12f, int rate = 44100)
        : ceiling_(ceiling), release_(1.f - std::exp(-1.f / (releaseSeconds * rate))) {
        need_.fill(1.f);
        held_.fill(1.f);
    }

    // One stereo frame in; the frame of kLookahead frames ago out, scaled to fit.
    void process(float& left, float& right) {
        const float peak = std::max(std::abs(left), std::abs(right));
        const std::size_t at = next_;
        next_ = (next_ + 1) % kLookahead;
        need_[at] = peak > ceiling_ ? ceiling_ / peak : 1.f;
        // The lowest gain any frame still in the window needs; rising back slowly.
        float low = *std::min_element(need_.begin(), need_.end());
        recovering_ = std::min(low, recovering_ + (1.f - recovering_) * release_);
        // Averaged over the window, so the gain slopes down rather than steps.
        held_[at] = recovering_;
        float sum = 0.f;
        for (float h : held_) sum += h;
        const float gain = std::min(1.f, sum / kLookahead);
        const std::size_t out = next_;  // the oldest frame held
        const float l = delayL_[out], r = delayR_[out];
        delayL_[at] = left;
        delayR_[at] = right;
        left = l * gain;
        right = r * gain;
    }

private:
    float ceiling_, release_;
    std::array<float, kLookahead> need_{};
    std::array<float, kLookahead> held_{};
    std::array<float, kLookahead> delayL_{};
    std::array<float, kLookahead> delayR_{};
    std::size_t next_ = 0;
    float recovering_ = 1.f;
};

}  // namespace engine
