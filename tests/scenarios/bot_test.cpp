// The bot: its lane choice on a small track, and a long headless run through several levels and
// their reloads, as `stackrun --headless --bot` plays it.
#include "game/flow/bot.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "game/GameTypes.h"
#include "game/flow/GameSetup.h"
#include "game/flow/levelPrefab.h"
#include "game/hero/moneyStack.h"
#include "game/track/arkaMain.h"
#include "game/track/obstacleTrigger.h"
#include "support/Progression.h"
#include "support/TrackFixture.h"

namespace {

using Money = gameplaySettingsSO::MoneyType;

struct BotLanes : TrackFixture {
    bot* player = nullptr;
    engine::Object* track = nullptr;
    void SetUp() override {
        TrackFixture::SetUp();
        track = &world.scene.create("level");
        lm->_levelPrefab = &track->add<levelPrefab>();
        player = &world.scene.create("bot").add<bot>();
        prepare(10);
    }
    template <class T>
    T& put(const std::string& path, glm::vec3 at) {
        engine::Object& o = place(path, at);
        o.node().setParent(&track->node(), true);
        return *o.getInChildren<T>();
    }
};

}  // namespace

TEST_F(BotLanes, SteersToThePileOfItsCurrencyAndAwayFromTheOtherOne) {
    put<moneyStack>("templates/track/moneyStack.json", {-1.9f, 0.f, 8.f}).myMoneyType = Money::euro;
    put<moneyStack>("templates/track/moneyStack.json", {1.9f, 0.f, 8.f});
    frames(1);
    EXPECT_NEAR(player->ChooseLane(*h), 1.9f, 0.8f);
}

TEST_F(BotLanes, PrefersTheGateThatLeavesTheMostAndAvoidsALosingObstacle) {
    engine::Object& pair = place("templates/track/arkaPair.json", {0.f, 0.f, 6.f});
    pair.node().setParent(&track->node(), true);
    find("level/arkaPair/left")->get<arkaMain>()->influenceAmout = 5.f;
    arkaMain& right = *find("level/arkaPair/right")->get<arkaMain>();
    right.myType = arkaMain::Type::mult_div;
    right.influenceAmout = 3.f;
    frames(1);
    EXPECT_GT(player->ChooseLane(*h), 0.5f) << "x3 on 10 beats +5";
    put<obstacleTrigger>("templates/track/obstacle.json", {1.9f, 0.f, 12.f}).reduceCount = 45;
    EXPECT_LT(player->ChooseLane(*h), -0.5f) << "x3 then an obstacle of 45 loses; +5 survives";
}

TEST(BotRun, PlaysLevelAfterLevelThroughTheReloads) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("stackrun-bot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.seconds = 150;
    o.contentDir = STACKRUN_SOURCE_DIR "/content";
    o.dataDir = (dir / "data").string();
    o.logFile = (dir / "run.log").string();
    const engine::RunHooks hooks = game::runHooks();
    EXPECT_EQ(engine::Runner(o, hooks).run(), 0);
    std::ifstream in(o.logFile);
    int levels = 0;
    int errors = 0;
    for (std::string line; std::getline(in, line);) {
        levels += line.find("BOT LEVEL") != std::string::npos;
        errors += line.rfind("E ", 0) == 0;
    }
    EXPECT_GE(levels, 3);
    EXPECT_EQ(errors, 0);
    std::ifstream save(dir / "data" / "myData.json");
    std::stringstream text;
    text << save.rdbuf();
    EXPECT_NE(text.str().find("\"mainLevel\":"), std::string::npos);
    fs::remove_all(dir);
}

// The game's content with a main list of three short plain runs: the demo's lines and its end
// are the same for any list, and the level tests play every authored level in a row.
TEST(BotRun, DemoPrintsALinePerMainLevelAndEndsTheRun) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("stackrun-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path source = STACKRUN_SOURCE_DIR "/content";
    fs::create_directories(dir / "content" / "data");
    for (const auto& e : fs::directory_iterator(source))
        if (e.path().filename() != "data")
            fs::copy(e.path(), dir / "content" / e.path().filename(), fs::copy_options::recursive);
    for (const auto& e : fs::directory_iterator(source / "data"))
        if (e.path().filename() != "progression.json")
            fs::copy(e.path(), dir / "content" / "data" / e.path().filename(),
                     fs::copy_options::recursive);
    std::ofstream(dir / "content" / "data" / "progression.json")
        << R"({"type": "levelProgressionSO", "fields": {"allLevelsMain": ["data/levels/straight.json",
           "data/levels/straight.json", "data/levels/straight.json"], "levelsRandom": ["data/levels/straight.json"]}})";
    engine::RunOptions o;
    o.headless = true;
    o.demo = true;
    o.seconds = 900;
    o.contentDir = (dir / "content").string();
    o.dataDir = (dir / "data").string();
    const engine::RunHooks hooks = game::runHooks();
    ::testing::internal::CaptureStdout();
    engine::Runner runner(o, hooks);
    const int rc = runner.run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    engine::Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_LT(runner.framesRun(), 900u * 60u)
        << "the demo ends the run once it has played its levels";
    // A line per main level: the stack at the finish, the finale's seconds, won, and the level.
    const std::regex line(
        R"(LEVEL (\d+): stack at the finish \d+, finale \d+\.\d s, (bought|built|climbed) .*; won \((\w+)\))");
    int levels = 0;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (!std::regex_match(l, m, line)) continue;
        EXPECT_EQ(std::stoi(m[1]), ++levels) << l;
        EXPECT_EQ(m[3], "straight") << l;
    }
    EXPECT_EQ(levels, 3) << out;
    EXPECT_NE(out.find("DEMO DONE: 3 levels played"), std::string::npos);
    fs::remove_all(dir);
}

// `--bot --report` on one level: the stack over the run, the times, what the finale bought, the
// frame cost, and the run ends with the level.
TEST(BotRun, TheReportOfALevelGivesItsStackTimesAndFinaleAndEndsTheRun) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("stackrun-report-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::RunOptions o =
        engine::parseOptions({"--headless", "--bot", "--report", "--level", "level1"}).options;
    o.contentDir = STACKRUN_SOURCE_DIR "/content";
    o.dataDir = (dir / "data").string();
    const engine::RunHooks hooks = game::runHooks();
    ::testing::internal::CaptureStdout();
    engine::Runner runner(o, hooks);
    const int rc = runner.run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    engine::Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_LT(runner.framesRun(), 120u * 60u) << "the report ends the run with the level";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        out, m, std::regex(R"(stack: min (\d+), max (\d+), at the finish (\d+))")))
        << out;
    EXPECT_LE(std::stoi(m[1]), std::stoi(m[3]));
    EXPECT_LE(std::stoi(m[3]), std::stoi(m[2]));
    EXPECT_GT(std::stoi(m[3]), 10) << "level 1's piles and gates grow the stack";
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(time to the finish line: (\d+\.\d) s)")))
        << out;
    EXPECT_GT(std::stod(m[1]), 20.0);
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(stack over distance: z0=10 z20=\d+ )")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(finale: \d+\.\d s)"))) << out;
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"(finale earned: bought stand 0 [A-Z ]+ \(\d+\))")))
        << "a fresh save buys from the first stand";
    EXPECT_NE(out.find("frame cost: "), std::string::npos);
    EXPECT_NE(out.find("result: won"), std::string::npos);
    fs::remove_all(dir);
}

// Every main level played in order from a fresh save, then every level of the pool after the
// main list, each by `stackrun --bot --report` on the save the one before left: each finale lasts
// 4 to 10 s and buys, builds or climbs something.
TEST(BotRun, EveryLevelsFinaleLastsFourToTenSecondsAndEarnsSomething) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("stackrun-finales-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<std::string> levels = progressionLevels("allLevelsMain");
    for (const std::string& l : progressionLevels("levelsRandom")) levels.push_back(l);
    ASSERT_GT(levels.size(), 30u);
    const std::regex finale(R"(finale: (\d+\.\d) s\nfinale earned: ([^\n]*)\n)");
    std::string table;
    fs::create_directories(dir / "data");
    for (const std::string& level : levels) {
        const std::string cmd = fmt::format(
            "'{}' --headless --bot --report --level '{}' --content '{}' --data-dir '{}' "
            "2>/dev/null",
            STACKRUN_EXE, level, STACKRUN_SOURCE_DIR "/content", (dir / "data").string());
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            EXPECT_EQ(::pclose(p), 0) << level;
        } else {
            ADD_FAILURE() << "cannot run " << cmd;
        }
        std::smatch m;
        if (!std::regex_search(out, m, finale)) {
            ADD_FAILURE() << level << ": no finale in\n" << out;
            continue;
        }
        const double seconds = std::stod(m[1]);
        const std::string earned = m[2];
        table += fmt::format("{}: {:.1f} s, {}\n", level, seconds, earned);
        EXPECT_GE(seconds, 4.0) << level;
        EXPECT_LE(seconds, 10.0) << level;
        EXPECT_TRUE(earned.rfind("bought ", 0) == 0 || earned.rfind("built ", 0) == 0 ||
                    earned.rfind("climbed ", 0) == 0)
            << level << ": " << earned;
        EXPECT_EQ(earned.find(" nothing"), std::string::npos) << level << ": " << earned;
        EXPECT_NE(out.find("result: won"), std::string::npos) << level;
    }
    std::printf("%s", table.c_str());
    fs::remove_all(dir);
}
