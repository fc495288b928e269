#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "engine/platform/Services.h"
#include "engine/platform/Storage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh data directory per test.
struct PlatformTest : ::testing::Test {
    fs::path root;
    Storage storage;
    int writes = 0;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("stackrun_platform_" + std::to_string(::getpid())) / info->name();
        fs::remove_all(root);
        storage.setDirectory((root / "data" / "deep").string());
        storage.afterWrite = [this] { ++writes; };
    }
    void TearDown() override { fs::remove_all(root.parent_path()); }
    std::string file(const std::string& name) const { return Storage::join(storage.directory(), name); }
};

TEST_F(PlatformTest, SetDirectoryCreatesIt) { EXPECT_TRUE(fs::is_directory(root / "data" / "deep")); }

TEST_F(PlatformTest, ReplaceWritesWholeFileAndLeavesNoTemporary) {
    const std::string path = file("myData.json");
    ASSERT_TRUE(storage.replace(path, "{\"mainLevel\":0}"));
    ASSERT_TRUE(storage.replace(path, "{\"a\":1}"));  // shorter: nothing of the old text remains
    EXPECT_EQ(storage.read(path), "{\"a\":1}");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(storage.exists(path));
    EXPECT_EQ(writes, 2);
}

TEST_F(PlatformTest, ReplaceOverAStaleTemporaryFromACrash) {
    const std::string path = file("myData.json");
    ASSERT_TRUE(storage.replace(path, "old"));
    { std::ofstream(path + ".tmp") << "half-written garbage that is longer"; }
    ASSERT_TRUE(storage.replace(path, "new"));
    EXPECT_EQ(storage.read(path), "new");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PlatformTest, FailedReplaceKeepsTheOldFile) {
    // The temporary cannot be made (a directory sits in its place): the old file must survive.
    const std::string path = file("myData.json");
    ASSERT_TRUE(storage.replace(path, "old"));
    fs::create_directory(path + ".tmp");
    std::string error;
    EXPECT_FALSE(storage.replace(path, "new", &error));
    EXPECT_NE(error.find("myData.json.tmp"), std::string::npos) << error;
    EXPECT_EQ(storage.read(path), "old");
    EXPECT_EQ(writes, 1);
}

TEST_F(PlatformTest, ReplaceMakesAMissingDirectory) {
    Storage fresh;
    fresh.setDirectory((root / "a").string());
    const std::string path = (root / "b" / "c" / "f.txt").string();
    EXPECT_TRUE(fresh.replace(path, "x"));
    EXPECT_EQ(fresh.read(path), "x");
}

TEST_F(PlatformTest, ReadMissingFileGivesErrorText) {
    std::string error;
    EXPECT_EQ(storage.read(file("nothing.json"), &error), std::nullopt);
    EXPECT_NE(error.find("nothing.json"), std::string::npos);
    EXPECT_FALSE(storage.exists(file("nothing.json")));
}

TEST_F(PlatformTest, RemoveMissingIsNotAnError) {
    std::string error;
    EXPECT_TRUE(storage.remove(file("nothing.json"), &error));
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(storage.replace(file("f"), "x"));
    EXPECT_TRUE(storage.remove(file("f")));
    EXPECT_FALSE(storage.exists(file("f")));
}

TEST_F(PlatformTest, RenameAndAppend) {
    ASSERT_TRUE(storage.append(file("log"), "a\n"));
    ASSERT_TRUE(storage.append(file("log"), "b\n"));
    EXPECT_EQ(storage.read(file("log")), "a\nb\n");
    ASSERT_TRUE(storage.rename(file("log"), file("log2")));
    EXPECT_FALSE(storage.exists(file("log")));
    EXPECT_EQ(storage.read(file("log2")), "a\nb\n");
    std::string error;
    EXPECT_FALSE(storage.rename(file("gone"), file("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(writes, 3);
}

TEST(PlatformStorage, JoinUsesExactlyOneSeparator) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"/data", "myData.json", "/data/myData.json"},
        {"/data/", "myData.json", "/data/myData.json"},
        {"/data//", "/myData.json", "/data/myData.json"},
        {"/", "f", "/f"},
        {"", "f", "f"},
        {"rel", "a/b", "rel/a/b"},
    };
    for (const auto& [dir, name, want] : cases) EXPECT_EQ(Storage::join(dir, name), want) << dir << " + " << name;
}

TEST(PlatformStorage, DefaultDirectoryFollowsTheEnvironment) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_DATA_HOME", "/xdg/share", 1);
    EXPECT_EQ(Storage::defaultDirectory(), "/xdg/share/stackrun");
    ::setenv("XDG_DATA_HOME", "", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(Storage::defaultDirectory(), "/home/player/.local/share/stackrun");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Storage::defaultDirectory(), "/home/player/.local/share/stackrun");

    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

TEST_F(PlatformTest, AnalyticsLinesAreExact) {
    Services services(storage);
    services.analytics().report("level_start", {{"level_number", 1}, {"level_count", 1}, {"level_random", 0}});
    services.analytics().report("level_finish", {{"level_number", 3}, {"result", true}, {"a", false}});
    services.analytics().report("empty", {});
    services.progression().progression(ProgressionStatus::Start, "1", 0);
    services.progression().progression(ProgressionStatus::Complete, "12", 40);
    services.progression().progression(ProgressionStatus::Fail, "2", -1);
    services.analytics().flush();
    const std::vector<std::string> want = {
        R"({"event":"level_start","params":{"level_number":1,"level_count":1,"level_random":0}})",
        R"({"event":"level_finish","params":{"level_number":3,"result":true,"a":false}})",
        R"({"event":"empty","params":{}})",
        R"({"progression":"start","level":"1","score":0})",
        R"({"progression":"complete","level":"12","score":40})",
        R"({"progression":"fail","level":"2","score":-1})",
    };
    EXPECT_EQ(services.localAnalytics().lines(), want);
    std::string text;
    for (const auto& l : want) text += l + "\n";
    EXPECT_EQ(services.localAnalytics().path(), file("analytics.jsonl"));
    EXPECT_EQ(storage.read(file("analytics.jsonl")), text);
}

TEST_F(PlatformTest, HapticsRecordOnlyWhileEnabled) {
    Services services(storage);
    std::vector<HapticPulse> felt;
    services.recordingHaptics().sink = [&felt](HapticPulse p) { felt.push_back(p); };
    Haptics& h = services.haptics();
    h.pulse(HapticPulse::Light);
    h.setEnabled(false);
    h.pulse(HapticPulse::Heavy);
    h.setEnabled(true);
    h.pulse(HapticPulse::Success);
    h.pulse(HapticPulse::Failure);
    const std::vector<HapticPulse> want = {HapticPulse::Light, HapticPulse::Success, HapticPulse::Failure};
    EXPECT_EQ(services.recordingHaptics().pulses(), want);
    EXPECT_EQ(felt, want);
}

TEST_F(PlatformTest, SocialSdkStartsAtOnceOrFailsOnce) {
    Services services(storage);
    LocalSocialSdk& sdk = services.localSocial();
    std::vector<bool> inits, shown;
    auto onInit = [&inits](bool ok) { inits.push_back(ok); };
    auto onHide = [&shown](bool s) { shown.push_back(s); };

    sdk.failNextInit = true;
    services.social().initialize(onInit, onHide);
    EXPECT_FALSE(sdk.isInitialized());
    services.social().initialize(onInit, onHide);
    EXPECT_TRUE(sdk.isInitialized());
    EXPECT_EQ(inits, (std::vector<bool>{false, true}));

    sdk.setGameShown(false);
    sdk.setGameShown(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    services.social().activateApp();
    EXPECT_EQ(sdk.activations(), 1);
}

}  // namespace
