#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Services.h"
#include "engine/platform/Storage.h"
#include "support/FileSizeLimit.h"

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
        root = fs::temp_directory_path() / ("stackrun_platform_" + std::to_string(::getpid())) /
               info->name();
        fs::remove_all(root);
        storage.setDirectory((root / "data" / "deep").string());
        storage.afterWrite = [this] { ++writes; };
    }
    void TearDown() override { fs::remove_all(root.parent_path()); }
    std::string file(const std::string& name) const {
        return Storage::join(storage.directory(), name);
    }
};

// Files of the directory left by a replace on its way: "<name>.tmp.<process>.<n>".
int temporaries(const std::string& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".tmp.") != std::string::npos;
    return n;
}

TEST_F(PlatformTest, SetDirectoryCreatesIt) {
    EXPECT_TRUE(fs::is_directory(root / "data" / "deep"));
}

TEST_F(PlatformTest, ReplaceWritesWholeFileAndLeavesNoTemporary) {
    const std::string path = file("myData.json");
    ASSERT_TRUE(storage.replace(path, "{\"mainLevel\":0}"));
    ASSERT_TRUE(storage.replace(path, "{\"a\":1}"));  // shorter: nothing of the old text remains
    EXPECT_EQ(storage.read(path), "{\"a\":1}");
    EXPECT_EQ(temporaries(storage.directory()), 0);
    EXPECT_TRUE(storage.exists(path));
    EXPECT_EQ(writes, 2);
}

TEST_F(PlatformTest, ReplaceOverAStaleTemporaryFromACrash) {
    const std::string path = file("myData.json");
    ASSERT_TRUE(storage.replace(path, "old"));
    // Another process's temporary, left by a crash (or still being written): not touched.
    { std::ofstream(path + ".tmp.1.1") << "half-written garbage that is longer"; }
    ASSERT_TRUE(storage.replace(path, "new"));
    EXPECT_EQ(storage.read(path), "new");
    EXPECT_EQ(temporaries(storage.directory()), 1);
}

// Reads the file without going through Storage, whose read may return text held in memory. A
// missing file gives an empty string, so callers compare with the exact text they expect.
std::string onDisk(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Each way a disk refuses a save: the old file survives on the disk, the new text is read back
// from memory, and the next replace, once the disk takes it again, writes it and lets go of it.
TEST_F(PlatformTest, FailedReplaceKeepsTheOldFileAndTheNewTextInMemory) {
    std::unique_ptr<FileSizeLimit> full;
    struct Fault {
        const char* name;
        std::function<void(const std::string&path)> make, mend;
    };
    const std::vector<Fault> faults = {
        // /dev/full takes the open and refuses every byte, as a full disk does.
        {"a full disk", [&full](const std::string&) { full = std::make_unique<FileSizeLimit>(0); },
         [&full](const std::string&) { full.reset(); }},
        {"a directory in the file's place",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         [](const std::string& p) { fs::remove(p); }},
    };
    const std::string path = file("myData.json");
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(storage.replace(path, "old"));
        f.make(path);
        const int before = writes;
        std::string error;
        EXPECT_FALSE(storage.replace(path, "new", &error));
        EXPECT_NE(error.find("myData.json"), std::string::npos) << error;
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(onDisk(path), "old");
        }
        EXPECT_EQ(storage.read(path), "new");
        EXPECT_TRUE(storage.exists(path));
        EXPECT_TRUE(storage.heldInMemory(path));
        EXPECT_EQ(writes, before);
        EXPECT_FALSE(storage.replace(path, "newer")) << "still failing";
        EXPECT_EQ(storage.read(path), "newer");
        f.mend(path);
        ASSERT_TRUE(storage.replace(path, "newest"));
        EXPECT_FALSE(storage.heldInMemory(path));
        EXPECT_EQ(onDisk(path), "newest");
        EXPECT_EQ(temporaries(storage.directory()), 0);
    }
}

// A save off the frame: the game reads the new text at once, the disk gets it whole, in the
// order the saves were asked for, and each failure is reported once, on the caller's thread.
TEST_F(PlatformTest, ReplaceLaterHoldsTheTextUntilTheDiskHasIt) {
    const std::string path = file("myData.json");
    std::vector<std::string> failures;
    auto report = [&failures](const std::string& error) { failures.push_back(error); };
    storage.replaceLater(path, "old", report);
    EXPECT_EQ(storage.read(path), "old");
    EXPECT_TRUE(storage.exists(path));
    storage.flush();
    EXPECT_EQ(onDisk(path), "old");
    EXPECT_EQ(writes, 1);

    for (const char* text : {"a", "bb", "new"}) storage.replaceLater(path, text, report);
    EXPECT_EQ(storage.read(path), "new");
    storage.flush();
    EXPECT_EQ(onDisk(path), "new");
    EXPECT_EQ(temporaries(storage.directory()), 0);
    EXPECT_FALSE(storage.heldInMemory(path));

    auto full = std::make_unique<FileSizeLimit>(0);  // the disk refuses the next two saves
    storage.replaceLater(path, "newer", report);
    storage.replaceLater(path, "newest", report);
    storage.flush();
    full.reset();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("myData.json"), std::string::npos) << failures[0];
    EXPECT_EQ(onDisk(path), "new");
    EXPECT_TRUE(storage.heldInMemory(path));
    EXPECT_EQ(storage.read(path), "newest");
    storage.poll();
    EXPECT_EQ(failures.size(), 2u) << "each failure is reported once";

    storage.replaceLater(path, "last", report);
    EXPECT_TRUE(storage.replace(file("other.json"), "x"))
        << "a plain replace waits for the saves before it";
    EXPECT_EQ(onDisk(path), "last");
    EXPECT_FALSE(storage.heldInMemory(path));
    EXPECT_EQ(failures.size(), 2u);
}

// A process killed while its save thread writes leaves the old file or the new one, whole.
TEST_F(PlatformTest, ASaveWrittenAtOnceIsOnTheDiskWhenTheCallReturns) {
    storage.writeAtOnce = true;
    const std::string path = file("myData.json");
    std::vector<std::string> failures;
    storage.replaceLater(path, "now", [&failures](const std::string& e) { failures.push_back(e); });
    EXPECT_EQ(onDisk(path), "now");
    {
        const FileSizeLimit full(0);  // refused: said at the next poll, as a thread would
        storage.replaceLater(path, "refused",
                             [&failures](const std::string& e) { failures.push_back(e); });
    }
    EXPECT_TRUE(failures.empty());
    storage.poll();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(storage.read(path), "refused");
}

// A process killed while its save thread writes leaves the old file or the new one, whole.
TEST_F(PlatformTest, AKillDuringABackgroundSaveLeavesAWholeFile) {
    const std::string path = file("myData.json");
    constexpr std::size_t kSize = 1 << 20;
    // Puts a full-size file in place first, so a kill that lands before the child's first save
    // still finds a whole file.
    ASSERT_TRUE(storage.replace(path, std::string(kSize, 'a')));
    // Different delays in milliseconds let the kill land at different points of the save loop.
    for (int wait : {2, 9, 23}) {
        SCOPED_TRACE(wait);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // fork copies only the calling thread, so the child makes its own Storage instead of
            // relying on any thread of the parent's.
            Storage saves;
            saves.setDirectory(storage.directory());
            // Endless on purpose: the child leaves only by SIGKILL and so never returns into the
            // test framework. Contents alternate, starting with b, so consecutive saves differ in
            // every byte.
            for (int i = 0;; ++i) {
                saves.replaceLater(path, std::string(kSize, i % 2 ? 'a' : 'b'));
                saves.flush();
            }
        }
        ::usleep(static_cast<useconds_t>(wait) * 1000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read after waitpid, when the child is certainly gone and can no longer change the file.
        const std::string text = onDisk(path);
        ASSERT_EQ(text.size(), kSize);
        // A whole file is one repeated letter, so any byte that differs from the first means two
        // saves were mixed.
        EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "a torn file";
    }
}

// One game a data directory: a second one is refused while the first holds it, and gets it once
// the first is gone.
TEST_F(PlatformTest, OneGameADataDirectory) {
    ASSERT_TRUE(storage.lockDirectory());
    EXPECT_TRUE(storage.lockDirectory()) << "taking it again is no change";
    {
        Storage second;
        second.setDirectory(storage.directory());
        std::string why;
        EXPECT_FALSE(second.lockDirectory(&why));
        EXPECT_EQ(why, "another game is running on the data directory " + storage.directory());
    }
    // Another process sees the same.
    const pid_t child = ::fork();
    if (child == 0) {
        Storage other;
        other.setDirectory(storage.directory());
        ::_exit(other.lockDirectory() ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    auto gone = std::make_unique<Storage>();
    gone->setDirectory((root / "other").string());
    ASSERT_TRUE(gone->lockDirectory());
    gone.reset();
    Storage after;
    after.setDirectory((root / "other").string());
    EXPECT_TRUE(after.lockDirectory()) << "let go with the storage that held it";
}

TEST_F(PlatformTest, RemoveForgetsATextHeldInMemory) {
    const std::string path = file("myData.json");
    {
        FileSizeLimit full(0);
        EXPECT_FALSE(storage.replace(path, "new"));
    }
    EXPECT_TRUE(storage.remove(path));
    EXPECT_FALSE(storage.exists(path));
    EXPECT_EQ(storage.read(path), std::nullopt);
}

// Reading /proc/self/mem at offset 0 fails even for root: a file that is there but unreadable.
TEST_F(PlatformTest, AFileThatExistsButCannotBeReadIsAnErrorNotEmptyText) {
    const std::string path = file("myData.json");
    fs::create_symlink("/proc/self/mem", path);
    // The existence check follows the link, so the failure below comes from reading and not from a
    // missing file.
    ASSERT_TRUE(storage.exists(path));
    std::string error;
    EXPECT_EQ(storage.read(path, &error), std::nullopt);
    EXPECT_NE(error.find("myData.json"), std::string::npos) << error;
}

TEST(PlatformStorage, FileNamesThatLeaveTheDataDirectoryAreRefused) {
    Storage s;
    s.setDirectory(
        (fs::temp_directory_path() / ("stackrun_names_" + std::to_string(::getpid()))).string());
    EXPECT_EQ(s.pathOf("myData.json"), Storage::join(s.directory(), "myData.json"));
    EXPECT_EQ(s.pathOf("saves/slot1.json"), Storage::join(s.directory(), "saves/slot1.json"));
    for (const char* bad :
         {"../../x", "..", "a/../../x", "/etc/passwd", "", "a//b", "a/", "./x", "a\\..\\x"}) {
        std::string error;
        EXPECT_EQ(s.pathOf(bad, &error), std::nullopt) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    fs::remove_all(s.directory());
}

// The target lies in b/c, outside the directory given to setDirectory, so replace itself has to
// create both missing levels.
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
    // Two appends and one rename are counted; the failed rename is not.
    EXPECT_EQ(writes, 3);
}

// The file stays open between appends; one deleted in between starts afresh.
TEST_F(PlatformTest, AppendAfterTheFileWasDeletedMakesANewOne) {
    const std::string path = file("analytics.jsonl");
    ASSERT_TRUE(storage.append(path, "a\n"));
    // Deleted behind storage's back. A handle kept open would still point at the unlinked file,
    // and "b" would vanish with it unless append notices.
    fs::remove(path);
    ASSERT_TRUE(storage.append(path, "b\n"));
    ASSERT_TRUE(storage.append(path, "c\n"));
    EXPECT_EQ(onDisk(path), "b\nc\n");
}

// A disk that fills part-way through a line (a file-size limit stands in for it): the part
// that made it is cut back off, so the file keeps whole lines.
TEST_F(PlatformTest, AppendThatFailsPartWayLeavesNoTornLine) {
    const std::string path = file("analytics.jsonl");
    ASSERT_TRUE(storage.append(path, "first line\n"));
    std::string error;
    bool ok;
    {
        // The first line takes 11 bytes, so just 5 bytes of the second fit under 16 before the
        // write fails. The inner scope lifts the limit before the results are checked.
        FileSizeLimit full(16);
        ok = storage.append(path, "a second line that does not fit\n", 0, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(onDisk(path), "first line\n");
}

TEST_F(PlatformTest, AppendRotatesAtTheCapAndKeepsWholeLines) {
    const std::string path = file("analytics.jsonl");
    const std::string line = "0123456789\n";  // 11 bytes
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(storage.append(path, line, 40));
    // Three lines fit under 40 bytes; the fourth moves them to .1.
    EXPECT_EQ(onDisk(path), line);
    EXPECT_EQ(onDisk(path + ".1"), line + line + line);
    EXPECT_FALSE(fs::exists(path + ".2"));
}

TEST_F(PlatformTest, AnalyticsOnAFullDiskWarnOnceAndGoOn) {
    Services services(storage);
    fs::create_directories(storage.directory());
    // Every write to /dev/full fails for lack of space. The link has to be in place before the
    // first report opens the file.
    fs::create_symlink("/dev/full", services.localAnalytics().path());
    Log::startCapture();
    services.analytics().report("a", {});
    services.analytics().report("b", {});
    const auto lines = Log::stopCapture();
    int warnings = 0;
    for (const auto& l : lines) warnings += l.find("ANALYTICS NOT WRITTEN") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // Both events stay in the in-memory list although neither was written.
    EXPECT_EQ(services.localAnalytics().lines().size(), 2u);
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
    for (const auto& [dir, name, want] : cases)
        EXPECT_EQ(Storage::join(dir, name), want) << dir << " + " << name;
}

TEST(PlatformStorage, DefaultDirectoryFollowsTheEnvironment) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into strings at once, because the setenv calls below may invalidate the pointers that
    // getenv returned. The pointers themselves later serve only to tell whether a variable was
    // set.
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

    // No else branch is needed: the variable was just unset, which is already the right state if
    // it was unset at the start.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(PlatformTest, AnalyticsLinesAreExact) {
    Services services(storage);
    services.analytics().report("level_start",
                                {{"level_number", 1}, {"level_count", 1}, {"level_random", 0}});
    services.analytics().report("level_finish",
                                {{"level_number", 3}, {"result", true}, {"a", false}});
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
    const std::vector<HapticPulse> want = {HapticPulse::Light, HapticPulse::Success,
                                           HapticPulse::Failure};
    EXPECT_EQ(services.recordingHaptics().pulses(), want);
    EXPECT_EQ(felt, want);
}

TEST_F(PlatformTest, HapticsKeepTheLastPulsesInOrderAndCountThemAll) {
    Services services(storage);
    RecordingHaptics& h = services.recordingHaptics();
    const std::size_t n = RecordingHaptics::kKept + 3;
    for (std::size_t i = 0; i < n; ++i) h.pulse(i % 2 ? HapticPulse::Heavy : HapticPulse::Light);
    EXPECT_EQ(h.count(), n);
    const std::vector<HapticPulse> kept = h.pulses();
    ASSERT_EQ(kept.size(), RecordingHaptics::kKept);
    // The first three went; the oldest kept is pulse 3, the newest pulse n - 1.
    EXPECT_EQ(kept.front(), HapticPulse::Heavy);
    EXPECT_EQ(kept[1], HapticPulse::Light);
    EXPECT_EQ(kept.back(), (n - 1) % 2 ? HapticPulse::Heavy : HapticPulse::Light);
}

TEST_F(PlatformTest, SocialSdkStartsAtOnceOrFailsOnce) {
    Services services(storage);
    LocalSocialSdk& sdk = services.localSocial();
    std::vector<bool> inits, shown;
    auto onInit = [&inits](bool ok) { inits.push_back(ok); };
    auto onHide = [&shown](bool s) { shown.push_back(s); };

    // Applies to one attempt: the first initialize reports false and the second, with the same
    // callbacks, reports true.
    sdk.failNextInit = true;
    services.social().initialize(onInit, onHide);
    EXPECT_FALSE(sdk.isInitialized());
    services.social().initialize(onInit, onHide);
    EXPECT_TRUE(sdk.isInitialized());
    EXPECT_EQ(inits, (std::vector<bool>{false, true}));

    sdk.setGameShown(false);
    sdk.setGameShown(true);
    // One entry per change, even though onHide was passed to both initialize calls, so the failed
    // attempt leaves no second delivery.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    services.social().activateApp();
    EXPECT_EQ(sdk.activations(), 1);
}

}  // namespace
