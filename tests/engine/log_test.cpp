// The log's terminal echo: a window run keeps the terminal to warnings and errors while the file
// and captures still get every line.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

TEST(LogEcho, BelowTheEchoLevelOnlyTheCaptureAndFileGetTheLine) {
    Log::setClock(0.0);
    Log::startCapture();
    Log::setEcho(true);
    Log::setEchoLevel(LogLevel::Warning);
    testing::internal::CaptureStderr();
    logInfo("SHOOTING AT 1 2");
    logWarning("CANT FIND MONEY SUCH TYPE");
    const std::string terminal = testing::internal::GetCapturedStderr();
    Log::setEchoLevel(LogLevel::Info);
    Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);  // as the test runner set it
    const auto lines = Log::stopCapture();
    EXPECT_EQ(terminal.find("SHOOTING AT"), std::string::npos);
    EXPECT_NE(terminal.find("W 0.000 CANT FIND MONEY SUCH TYPE"), std::string::npos) << terminal;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("SHOOTING AT"), std::string::npos);
}
