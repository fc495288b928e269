#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Worlds default to the user's data directory; tests must never write there.
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("stackrun-tests-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    engine::Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
