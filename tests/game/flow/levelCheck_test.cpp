// The level rules of --validate: each broken level below is refused with its file, object and
// field named; levels that bend no rule, and the shipped content, pass.
#include "game/flow/levelCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/EngineTypes.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"

namespace fs = std::filesystem;

namespace {

// A content tree that is the game's own but for templates/levels, which holds the one level a
// case writes.
struct LevelCheck : ::testing::Test {
    fs::path root;

    static void SetUpTestSuite() {
        engine::registerEngineTypes();
        game::registerGameTypes();
    }
    void SetUp() override {
        const fs::path source = STACKRUN_SOURCE_DIR "/content";
        // Each test its own tree (copies: content may hold no link that leads out of it): ctest
        // runs them side by side.
        root = fs::path(::testing::TempDir()) /
               ("level_check_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "templates" / "levels");
        for (const auto& e : fs::directory_iterator(source))
            if (e.path().filename() != "templates" && e.path().filename() != "data" &&
                e.path().filename() != "scenes")
                fs::copy(e.path(), root / e.path().filename(), fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(source / "templates"))
            if (e.path().filename() != "levels")
                fs::copy(e.path(), root / "templates" / e.path().filename(),
                         fs::copy_options::recursive);
        // The animators the templates name.
        fs::create_directories(root / "data");
        fs::copy(source / "data" / "animators", root / "data" / "animators",
                 fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    std::vector<std::string> check(const std::string& children,
                                   const std::string& finishType = "shop",
                                   const std::string& finish = "") {
        const std::string finishes =
            finish.empty()
                ? std::string(
                      R"({"template": "templates/finish/shop.json", "name": "finish", "position": [0, 0, 60]})")
                : finish;
        std::string ref = finishType == "fps"
                              ? R"(, "_finishShootingRange": "t/finish/range#finishShootingRange")"
                              : R"(, "_finishShop": "t/finish/shop#finishShop")";
        if (finishes.find("finish/") == std::string::npos) ref.clear();  // a level without a finish
        std::ofstream(root / "templates" / "levels" / "t.json")
            << R"({"name": "t", "components": [{"type": "levelPrefab", "myFinishType": ")"
            << finishType << "\"" << ref << "}], \"children\": [" << children
            << (children.empty() ? "" : ", ") << finishes << "]}";
        engine::Content content(root.string());
        std::vector<std::string> errors;
        game::checkLevels(content, errors);
        return errors;
    }
};

std::string pile(const char* name, float x, float z) {
    std::ostringstream s;
    s << R"({"template": "templates/track/moneyStack.json", "name": ")" << name
      << R"(", "position": [)" << x << ", 0, " << z << "]}";
    return s.str();
}

std::string gates(const char* type, float amount, float z = 20) {
    std::ostringstream s;
    s << R"({"template": "templates/track/arkaPair.json", "name": "gates", "position": [0, 0, )"
      << z << R"(], "overrides": {"arkaPair/left": {"arkaMain": {"myType": ")" << type
      << R"(", "myRole": "reduce", "influenceAmout": )" << amount << "}}}}";
    return s.str();
}

const std::string kRange =
    R"({"template": "templates/finish/range.json", "name": "finish", "position": [0, 0, 60]})";
const std::string kFinishGate =
    R"({"template": "templates/track/finishGate.json", "name": "fgate", "position": [0, 0, )";

}  // namespace

TEST_F(LevelCheck, EachBrokenLevelIsRefusedWithItsFileObjectAndField) {
    struct Case {
        const char* what;
        std::string children, finishType, finish;
        const char* expected;
    };
    const Case cases[] = {
        {"a dividing gate of 0", gates("mult_div", 0), "shop", "",
         "templates/levels/t.json: t/gates/left: arkaMain.influenceAmout: a multiplying or "
         "dividing gate needs an amount above 0, got 0"},
        {"a dividing gate below 0", gates("mult_div", -2), "shop", "",
         "t/gates/left: arkaMain.influenceAmout"},
        {"a finish gate before a shop", kFinishGate + "40]}", "shop", "",
         "templates/levels/t.json: t/fgate: gateTrigger.myMult: a finish gate multiplies the stack "
         "counted at a shooting range's"},
        {"a finish gate before the range's line", kFinishGate + "40]}", "fps", kRange,
         "t/fgate: gateTrigger.myMult: a finish gate before the finish line"},
        {"no finish line", pile("p", 0, 10), "shop", R"({"name": "end", "position": [0, 0, 60]})",
         "templates/levels/t.json: t: levelPrefab.myFinishType: the level has no finish line"},
        {"a pile past the finish line", pile("late", 1.9f, 70), "shop", "",
         "t/late: moneyStack: placed past the finish line"},
        {"a pile inside a gate", gates("add_sub", 5) + ", " + pile("inGate", -1.9f, 20.3f), "shop",
         "",
         "t/inGate: moneyStack: its trigger volume overlaps that of t/gates/left/trigger "
         "(arkaTrigger)"},
        {"two shredders over each other",
         R"({"template": "templates/track/shredder.json", "name": "s1", "position": [-1.9, 0, 20]},
            {"template": "templates/track/shredder.json", "name": "s2", "position": [-1.9, 0, 25]})",
         "shop", "",
         "t/s2/trigger: shredder: its trigger volume overlaps that of t/s1/trigger (shredder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> errors = check(c.children, c.finishType, c.finish);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
}

TEST_F(LevelCheck, LevelsThatBendNoRulePass) {
    struct Case {
        const char* what;
        std::string children, finishType, finish;
    };
    const Case cases[] = {
        {"piles and gates apart",
         pile("a", -1.9f, 10) + ", " + gates("mult_div", 2) + ", " + pile("b", 1.9f, 30), "shop",
         ""},
        {"piles in a wall zone and a country zone",
         R"({"template": "templates/track/wallZone.json", "name": "wall", "position": [0, 0, 10]},
            {"template": "templates/track/countryZone.json", "name": "zone", "position": [1.9, 0, 30]}, )" +
             pile("a", -1.9f, 15) + ", " + pile("b", 1.9f, 30),
         "shop", ""},
        {"a finish gate between the range's line and its stand", kFinishGate + "63]}", "fps",
         kRange},
        {"the ladder's first step as the finish line", pile("a", 0, 10), "shop",
         R"({"template": "templates/track/ladderStep.json", "name": "ladder", "position": [0, 0, 40]},
            {"template": "templates/finish/shop.json", "name": "finish", "position": [0, 0, 90]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(c.children, c.finishType, c.finish), std::vector<std::string>{});
    }
}

TEST(LevelCheckContent, TheShippedContentPasses) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    std::ostringstream out;
    EXPECT_EQ(engine::validateContent(STACKRUN_SOURCE_DIR "/content", out, game::checkLevels), 0)
        << out.str();
}
