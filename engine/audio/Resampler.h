#pragma once
// Band-limited reading of a sound at a fractional position: a Kaiser-windowed sinc, so a sound
// of another rate, or a voice played at another pitch, carries no mirror images into the mix.
#include <cstddef>
#include <cstdint>

namespace engine {

// Source samples per output sample below which the filter's cutoff stays at the source's own
// Nyquist rate (scaled by kCutoff); above it the cutoff falls with the step, so a voice pitched
// up does not fold its top octave back down.
struct Resampler {
    static constexpr int kHalfWidth = 32;   // taps on each side at a step of 1 or less
    static constexpr float kCutoff = 0.9f;  // of the Nyquist rate: room for the filter's slope

    // The sample at `position` (in source samples) of `samples`; outside the sound it is silence,
    // or, for a loop, the sound again. `step` is source samples per output sample.
    static float at(const std::int16_t* samples, std::size_t count, double position, double step,
                    bool loop);
};

}  // namespace engine
