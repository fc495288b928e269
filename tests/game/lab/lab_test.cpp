// The designer's lab: simulated players play levels in worker processes and the report is
// built from the events their devices wrote; the same report comes from the collector's
// database.
#include "game/lab/lab.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/EngineTypes.h"
#include "engine/app/Options.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/data/labSO.h"
#include "game/lab/labEvents.h"
#include "game/lab/labFigures.h"
#include "game/lab/labWorkers.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LabTest : ::testing::Test {
    fs::path dir;
    LabTest() {
        // Release and debug suites run at the same time: each process has its own directory.
        dir = fs::temp_directory_path() /
              ("stackrun-lab-test-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~LabTest() override { fs::remove_all(dir); }

    engine::RunOptions labRun(const std::string& out, int jobs, std::vector<std::string> levels,
                              const std::string& content = STACKRUN_SOURCE_DIR "/content") {
        engine::RunOptions o;
        o.contentDir = content;
        o.lab = 2;
        o.seed = 7;
        o.jobs = jobs;
        o.labOut = (dir / out).string();
        o.labLevels = std::move(levels);
        return o;
    }
};

TEST_F(LabTest, TheSameSeedGivesTheSameFiguresOnOneWorkerAsOnThree) {
    ASSERT_EQ(game::runLab(labRun("one", 1, {"level1", "cutterAlley", "poolMixed"})), 0);
    ASSERT_EQ(game::runLab(labRun("three", 3, {"level1", "cutterAlley", "poolMixed"})), 0);
    const std::string one = readAll(dir / "one" / "figures.json");
    EXPECT_EQ(one, readAll(dir / "three" / "figures.json"));
    const auto figures = nlohmann::json::parse(one);
    ASSERT_EQ(figures["levels"].size(), 3u);
    EXPECT_EQ(figures["levels"][2]["name"], "poolMixed");
    EXPECT_EQ(figures["levels"][2]["list"], "pool");
    // Four bands of two players on each level, every play reported by its device.
    EXPECT_EQ(figures["plays"], 24);
    EXPECT_EQ(figures["levels"][0]["bands"].size(), 4u);
    EXPECT_TRUE(fs::exists(dir / "one" / "events" / "novice-001" / "analytics.jsonl"));
    const std::string page = readAll(dir / "one" / "index.html");
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("cutterAlley"), std::string::npos);
}

// A copy of the content whose first level ends in a wall of cutters no stack gets through.
TEST_F(LabTest, AWallOfCuttersStopsEveryPlayerAndIsNamed) {
    const fs::path content = dir / "content";
    fs::copy(STACKRUN_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    const fs::path levelFile = content / "templates" / "levels" / "level1.json";
    std::string text = readAll(levelFile);
    std::string wall;
    for (int i = 0; i < 4; ++i)
        wall += "{\"template\": \"templates/track/obstacle.json\", \"name\": \"cutterWall" +
                std::to_string(i) + "\", \"position\": [" + std::to_string(-3.75 + 2.5 * i) +
                ", 0, 30], \"overrides\": {\"obstacle/trigger\": {\"obstacleTrigger\": "
                "{\"reduceCount\": 100000}}}},\n";
    const auto children = text.find("\"children\": [");
    ASSERT_NE(children, std::string::npos);
    text.insert(children + 13, "\n" + wall);
    std::ofstream(levelFile, std::ios::binary | std::ios::trunc) << text;

    ASSERT_EQ(game::runLab(labRun("out", 4, {"level1", "level2"}, content.string())), 0);
    const auto figures = nlohmann::json::parse(readAll(dir / "out" / "figures.json"));
    const auto& walled = figures["levels"][0];
    ASSERT_EQ(walled["name"], "level1");
    EXPECT_EQ(walled["winRate"], 0.0);
    for (const auto& band : walled["bands"]) EXPECT_EQ(band["winRate"], 0.0) << band["band"];
    const auto& top = walled["losses"]["objects"][0];
    EXPECT_EQ(top["object"].get<std::string>().rfind("cutterWall", 0), 0u) << top;
    EXPECT_EQ(top["kind"], "obstacleTrigger");
    EXPECT_EQ(top["losses"], walled["plays"]);
    EXPECT_NEAR(top["z"].get<double>(), 29.0, 1.0) << "where the hero meets the wall";
    EXPECT_NE(std::find(walled["flags"].begin(), walled["flags"].end(), "below the floor"),
              walled["flags"].end());
    // The level after it, as easy as ever, is much easier than the wall before it.
    const auto& next = figures["levels"][1];
    EXPECT_GT(next["winRate"].get<double>(), 0.5);
    EXPECT_NE(
        std::find(next["flags"].begin(), next["flags"].end(), "much easier than the level before"),
        next["flags"].end());
    EXPECT_NE(readAll(dir / "out" / "index.html").find("cutterWall"), std::string::npos);
}

// The collector keeps each line as the game wrote it, with the install and a sequence number
// (also inside the line): the report from it is the report from the devices' files.
TEST_F(LabTest, TheCollectorsDatabaseGivesTheReportOfTheFiles) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> devices = {
        {"a1",
         {R"j({"event":"lab_player","params":{"band":"expert","player":0}})j",
          R"j({"event":"level_start","params":{"level_number":1}})j",
          R"j({"progression":"start","level":"1","score":0})j",
          R"j({"event":"level_result","params":{"level":"level1","win":true,"play_ms":30000,"reached_finish":true,"stack_at_finish":120,"finale_ms":4000,"finale_spent":100,"finale_bought":"stand 0 (80)","track_length":190,"new_field":[1,2]}})j",
          R"j({"event":"level_loss","params":{"level":"level2","object":"pile4","kind":"moneyStack","z":61,"in_finale":false}})j",
          R"j({"event":"level_result","params":{"level":"level2","win":false,"play_ms":12000,"reached_finish":false,"stack_at_finish":-1,"track_length":200}})j"}},
        {"b2",
         {R"j({"event":"level_loss","params":{"level":"level1","object":"gates2","kind":"arkaTrigger","z":65}})j",
          "not json at all",
          R"j({"event":"level_result","params":{"level":"level1","win":false,"play_ms":9000,"track_length":190}})j"}}};
    // The files, one device each; the database, its rows stored out of order.
    std::vector<game::labStream> files;
    for (const auto& [install, lines] : devices) files.push_back({install, lines});
    const fs::path db = dir / "events.sqlite";
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TABLE events (install TEXT, seq INTEGER, line TEXT, received "
                           "INTEGER, UNIQUE(install, seq))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO events VALUES (?, ?, ?, 0)", -1, &q, nullptr),
              SQLITE_OK);
    for (int d = static_cast<int>(devices.size()) - 1; d >= 0; --d) {
        const auto& [install, lines] = devices[static_cast<std::size_t>(d)];
        for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
            std::string line = lines[static_cast<std::size_t>(i)];
            if (line.front() == '{')  // what the delivery adds to each line
                line.insert(1,
                            "\"install\":\"" + install + "\",\"seq\":" + std::to_string(i) + ",");
            sqlite3_bind_text(q, 1, install.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(q, 2, i);
            sqlite3_bind_text(q, 3, line.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(q), SQLITE_DONE);
            sqlite3_reset(q);
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(h);

    std::vector<game::labStream> fromDb;
    std::string error;
    ASSERT_TRUE(game::readLabEvents(db.string(), fromDb, error)) << error;
    ASSERT_EQ(fromDb.size(), 2u);
    game::labFigureSettings settings;
    settings.levels = {{"level1", false}, {"level2", false}};
    settings.bandOrder = {"novice", "expert"};
    int badFiles = 0, badDb = 0;
    const auto a = game::labFigures(files, settings, &badFiles);
    const auto b = game::labFigures(fromDb, settings, &badDb);
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_EQ(badDb, 1);
    const auto& level1 = b["levels"][0];
    EXPECT_EQ(level1["plays"], 2);
    EXPECT_EQ(level1["winRate"], 0.5);
    // A device that names no band is one of the players; a band without plays is left out.
    ASSERT_EQ(level1["bands"].size(), 2u);
    EXPECT_EQ(level1["bands"][0]["band"], "expert");
    EXPECT_EQ(level1["bands"][1]["band"], "players");
    EXPECT_EQ(level1["losses"]["objects"][0]["object"], "gates2");
    EXPECT_EQ(level1["finale"]["bought"][0]["what"], "stand 0 (80)");
    EXPECT_EQ(b["levels"][1]["losses"]["bins"][6]["objects"][0]["object"], "pile4");

    // Not a database of events: said, with the file.
    std::ofstream(dir / "other.db", std::ios::binary) << std::string("SQLite format 3\0", 16);
    std::vector<game::labStream> none;
    EXPECT_FALSE(game::readLabEvents((dir / "other.db").string(), none, error));
    EXPECT_NE(error.find("other.db"), std::string::npos) << error;
}

// One play in this process: its device's level_result and level_loss, parsed.
struct OnePlay {
    bool won = false;
    std::string lostTo;  // the kind of trigger, empty when won
};
OnePlay playOnce(const std::string& level, const botSkill& skill, const fs::path& device) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Content content(STACKRUN_SOURCE_DIR "/content");
    engine::Content::setCurrent(&content);
    const auto lab = content.asset<labSO>("data/lab.json");
    game::labWorkers workers(content, {level}, *lab);
    game::labPlay play;
    play.seed = 99;
    play.skill = skill;
    const auto r = workers.playHere(play, device.string());
    OnePlay out;
    for (const std::string& line : r.lines) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("event", "") == "level_result") out.won = j["params"]["win"];
        if (j.value("event", "") == "level_loss") out.lostTo = j["params"]["kind"];
    }
    engine::Content::setCurrent(nullptr);
    return out;
}

// The profile is where the bot decides: a player that never sees a pile is another currency
// runs into one, one that reads every pair of gates the wrong way round takes the cutting
// ones; without a profile the bot wins both levels.
TEST_F(LabTest, APlayersBlindSpotsAreWhereItLoses) {
    botSkill blindToPiles;
    blindToPiles.pileNotice = 0.f;
    botSkill wrongGates;
    wrongGates.gatePick = 0.f;
    struct Case {
        const char* level;
        botSkill skill;
        bool won;
        const char* lostTo;
    } cases[] = {{"tutorialPiles", botSkill{}, true, ""},
                 {"tutorialPiles", blindToPiles, false, "moneyStack"},
                 {"tutorialGates", botSkill{}, true, ""},
                 {"tutorialGates", wrongGates, false, "arkaTrigger"}};
    int n = 0;
    for (const Case& c : cases) {
        const OnePlay p = playOnce(c.level, c.skill, dir / ("device" + std::to_string(n++)));
        EXPECT_EQ(p.won, c.won) << c.level;
        EXPECT_EQ(p.lostTo, c.lostTo) << c.level;
    }
}

// A device's rotated older file is read before its current one.
TEST_F(LabTest, ADevicesOlderFileComesFirst) {
    fs::create_directories(dir / "dev");
    std::ofstream(dir / "dev" / "analytics.jsonl.1") << "{\"event\":\"old\"}\n";
    std::ofstream(dir / "dev" / "analytics.jsonl") << "{\"event\":\"new\"}\n";
    std::ofstream(dir / "dev" / "myData.json") << "{}\n";
    std::vector<game::labStream> streams;
    std::string error;
    ASSERT_TRUE(game::readLabEvents(dir.string(), streams, error)) << error;
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].lines,
              (std::vector<std::string>{"{\"event\":\"old\"}", "{\"event\":\"new\"}"}));
}

TEST_F(LabTest, ALabFileWithAWrongFieldNamesTheFileTheObjectAndTheField) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "lab.json")
        << R"({"type": "labSO", "fields": {"bands": [{"name": "novice", "gatePik": 0.5}]}})";
    engine::Content content(dir.string());
    std::vector<std::string> errors;
    const auto lab = content.asset<labSO>("data/lab.json", &errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(lab, nullptr);
    EXPECT_NE(errors[0].find("data/lab.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("bands"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("gatePik"), std::string::npos) << errors[0];
}

}  // namespace
