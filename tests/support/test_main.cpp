#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
