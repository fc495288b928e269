#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

// The sanitized build's leak checker reads the thread storage of the libraries loaded at run
// time (the GL driver's); on this glibc its tracer can misread that table and crash as the
// process ends, depending only on how the test binary happens to be laid out. Leaks held
// anywhere else are still found. (Options in ASAN_OPTIONS still win.)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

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
