#include "engine/core/Random.h"

namespace engine {
namespace {
std::uint64_t g_state = 0x9E3779B97F4A7C15ull;
}

void Random::seed(std::uint64_t s) {
    g_state = s * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
}

std::uint64_t Random::next() {  // splitmix64
    std::uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(next() % span));
}

float Random::value() {
    return static_cast<float>((next() >> 40) / double((1ull << 24) - 1));
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

}  // namespace engine
