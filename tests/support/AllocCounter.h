#pragma once
// Counts heap allocations the calling thread makes through the global operator new while
// enabled (other threads' allocations are not counted). The test binary
// replaces operator new and delete (alloc_counter.cpp); tests bracket the work they measure:
//   engine_test::AllocCounter::start();  ...;  EXPECT_EQ(engine_test::AllocCounter::stop(), 0u);
#include <cstddef>

namespace engine_test {

struct AllocCounter {
    static void start();        // resets the count and starts counting
    static std::size_t stop();  // stops counting; the allocations since start()
    static std::size_t count();
    static bool counting();
};

}  // namespace engine_test
