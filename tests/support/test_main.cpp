#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Worlds default to the user's data directory; tests must never write there.
    namespace fs = std::filesystem;
    const fs::path home =
        fs::temp_directory_path() / ("stackrun-tests-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // The software GL driver draws on the calling thread and keeps no shader cache on disk: no
    // driver threads are left running when the process ends, which is when the sanitized build's
    // leak checker stops every thread to scan it, and tests write nothing outside their folder.
    ::setenv("LP_NUM_THREADS", "0", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    engine::Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return rc;
}
