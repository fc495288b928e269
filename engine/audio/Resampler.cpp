#include "engine/audio/Resampler.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int kTableSteps = 256;  // kernel values per source sample
constexpr double kBeta = 8.6;     // Kaiser window: about 90 dB down outside the pass band

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// sinc(u) windowed over [0, kHalfWidth], sampled kTableSteps times a unit; one spare entry so the
// lookup may read one past its index.
const std::array<float, Resampler::kHalfWidth * kTableSteps + 2>& kernel() {
    static const auto table = [] {
        std::array<float, Resampler::kHalfWidth * kTableSteps + 2> t{};
        const double norm = besselI0(kBeta);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double u = static_cast<double>(i) / kTableSteps;
            const double r = u / Resampler::kHalfWidth;
            const double w = r < 1.0 ? besselI0(kBeta * std::sqrt(1.0 - r * r)) / norm : 0.0;
            const double s = u == 0.0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u);
            t[i] = static_cast<float>(s * w);
        }
        return t;
    }();
    return table;
}

}  // namespace

float Resampler::at(const std::int16_t* samples, std::size_t count, double position, double step,
                    bool loop) {
    if (count == 0) return 0.f;
    const auto& k = kernel();
    // The cutoff, as a fraction of the source's Nyquist rate; the kernel widens as it falls.
    const double c = kCutoff * (step > 1.0 ? 1.0 / step : 1.0);
    const double reach = kHalfWidth / c;
    const auto first = static_cast<std::int64_t>(std::ceil(position - reach));
    const auto last = static_cast<std::int64_t>(std::floor(position + reach));
    const auto n = static_cast<std::int64_t>(count);
    const double scale = c * kTableSteps;
    double sum = 0.0;
    for (std::int64_t j = first; j <= last; ++j) {
        std::int64_t i = j;
        if (i < 0 || i >= n) {
            if (!loop) continue;
            i %= n;
            if (i < 0) i += n;
        }
        const double u = std::abs(static_cast<double>(j) - position) * scale;
        const auto a = static_cast<std::size_t>(u);
        if (a + 1 >= k.size()) continue;
        const double f = u - static_cast<double>(a);
        const double h = k[a] + f * (k[a + 1] - k[a]);
        sum += h * samples[static_cast<std::size_t>(i)];
    }
    return static_cast<float>(sum * c);
}

}  // namespace engine
