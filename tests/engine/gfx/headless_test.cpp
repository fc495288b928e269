// --screenshot through the runner: the frame at --at as a PNG of the run's screen size.
#include "engine/gfx/Headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/Runner.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

struct GfxScreenshot : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("stackrun-shot-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    engine::RunOptions options(double at) {
        engine::RunOptions o;
        o.headless = true;
        o.seconds = 0;
        o.contentDir = (dir / "content").string();
        o.dataDir = (dir / "data").string();
        o.screenWidth = 90;
        o.screenHeight = 160;
        o.screenshotFile = (dir / "shot.png").string();
        o.screenshotAt = at;
        return o;
    }
};

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
}

}  // namespace

TEST_F(GfxScreenshot, TheRunLastsUntilThePictureAndWritesItAtTheScreenSize) {
    std::string error;
    if (!engine::gfx::HeadlessContext().create(error)) GTEST_SKIP() << error;
    engine::RunHooks hooks;
    hooks.headlessPicture = engine::gfx::headlessPicture;
    double pictureTime = -1;
    engine::Runner r(options(0.5), hooks);
    engine::Log::startCapture();
    EXPECT_EQ(r.run(), 0);
    const auto lines = engine::Log::stopCapture();
    EXPECT_EQ(r.framesRun(), 30u) << "--seconds 0, but the picture is at 0.5 s";
    for (const auto& l : lines)
        if (l.find("GFX SCREENSHOT") != std::string::npos) pictureTime = std::stod(l.substr(2));
    EXPECT_DOUBLE_EQ(pictureTime, 0.5);
    EXPECT_EQ(pngSize(dir / "shot.png"), std::make_pair(90, 160));
}

TEST_F(GfxScreenshot, AtZeroIsTheFirstFrameAndNoRendererFailsTheRun) {
    std::string error;
    if (!engine::gfx::HeadlessContext().create(error)) GTEST_SKIP() << error;
    engine::RunHooks hooks;
    hooks.headlessPicture = engine::gfx::headlessPicture;
    engine::Runner first(options(0), hooks);
    EXPECT_EQ(first.run(), 0);
    EXPECT_EQ(first.framesRun(), 1u);
    EXPECT_EQ(pngSize(dir / "shot.png"), std::make_pair(90, 160));

    fs::remove(dir / "shot.png");
    engine::Runner none(options(0), engine::RunHooks{});
    engine::Log::startCapture();
    EXPECT_EQ(none.run(), 1);
    EXPECT_TRUE(engine::Log::contains("STACKRUN CANNOT TAKE A SCREENSHOT"));
    engine::Log::stopCapture();
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

TEST(GfxScreenshotOptions, ScreenshotTakesAFileAndAtASecondsValue) {
    const auto ok = engine::parseOptions({"--headless", "--screenshot", "start.png", "--at=2.5"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.options.screenshotFile, "start.png");
    EXPECT_DOUBLE_EQ(ok.options.screenshotAt, 2.5);
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--screenshot"},
                                                                 {"--screenshot", ""},
                                                                 {"--at", "-1"},
                                                                 {"--at", "soon"},
                                                                 {"--at", "nan"}})
        EXPECT_FALSE(engine::parseOptions(bad).ok())
            << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
}
