// Level choice from the saved counter, the random pool, the debug level, spawning, the finish
// point, the progress bar, the currency packages and the level's theme. Expectations come from the
// authored progression, so the tests hold whatever levels it lists.
#include "game/flow/levelManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/look/Camera.h"
#include "engine/look/Renderer.h"
#include "game/flow/gameManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct LevelChoiceTest : GameFixture {
    levelManager& lm() { return *levelManager::Instance; }
    int mainCount() { return static_cast<int>(progression()->allLevelsMain.size()); }
    // The scene built and awake; its first frame (the start-up chain) not yet run.
    void loadWithLevel(int mainLevel) {
        writeSave(fmt::format(R"({{"mainLevel":{}}})", mainLevel));
        loadMain(0);
    }
    void setPool(std::vector<engine::Asset<levelSO>> pool) {
        auto copy = std::make_shared<levelProgressionSO>(*lm()._levelProgression);
        copy->levelsRandom.assign(pool.begin(), pool.end());
        lm()._levelProgression = copy;
    }
    std::string startReport() {
        for (const auto& l : analyticsLines())
            if (l.find("level_start") != std::string::npos) return l;
        return {};
    }
    float fill() { return uiManager::Instance->_upPanelUi->fillImage->fillAmount; }
};

TEST_F(LevelChoiceTest, CounterIndexesTheMainList) {
    ASSERT_GE(mainCount(), 3);
    for (int i = 0; i < mainCount(); ++i) {
        SCOPED_TRACE(i);
        loadWithLevel(i);
        frames(1);
        EXPECT_EQ(lm().curLevel, progression()->allLevelsMain[static_cast<std::size_t>(i)].load());
        EXPECT_FALSE(lm().inRandom);
        EXPECT_TRUE(lm()._levelPrefab);
        EXPECT_TRUE(lm().finishPoint);
    }
}

TEST_F(LevelChoiceTest, LevelIsSpawnedAtTheOriginAndItsFinishPointFound) {
    loadMain(0);
    playDebugLevel(level("straight"));
    frames(1);
    engine::Object& root = lm()._levelPrefab->object();
    EXPECT_EQ(root.name(), "straight");
    EXPECT_EQ(root.node().position(), glm::vec3(0.f));
    EXPECT_EQ(root.node().localScale(), glm::vec3(1.f));
    EXPECT_EQ(root.node().localEuler(), glm::vec3(0.f));
    // A shop level ends where its shop finish's parent stands.
    EXPECT_EQ(lm().finishPoint.get(), &find("straight/finish")->node());
    const hero& h = *gameManager::Instance->_hero;
    EXPECT_FLOAT_EQ(lm().startDistance, 120.f);
    EXPECT_FLOAT_EQ(h.node().position().z, 0.f);
    EXPECT_GT(h.count(), 0) << "the hero was prepared with its start stack";
}

TEST_F(LevelChoiceTest, PastTheMainListEveryLoadDrawsFromThePool) {
    const auto& pool = progression()->levelsRandom;
    ASSERT_FALSE(pool.empty());
    std::set<int> drawn;
    for (std::size_t load = 0; load < 10 * pool.size(); ++load) {
        loadWithLevel(mainCount());
        frames(1);
        ASSERT_TRUE(lm().inRandom);
        ASSERT_GE(lm().originalLevelNumb, 0);
        ASSERT_LT(lm().originalLevelNumb, static_cast<int>(pool.size()));
        EXPECT_EQ(lm().curLevel, pool[static_cast<std::size_t>(lm().originalLevelNumb)].load());
        drawn.insert(lm().originalLevelNumb);
    }
    EXPECT_EQ(drawn.size(), pool.size()) << "every pool level comes up";
}

TEST_F(LevelChoiceTest, PoolOfOneReportsIndexZeroAndTheRandomFlag) {
    loadWithLevel(mainCount() + 2);
    setPool({level("straight")});
    frames(1);
    EXPECT_EQ(lm().curLevel, level("straight"));
    EXPECT_EQ(lm().originalLevelNumb, 0);
    tapStart();
    EXPECT_EQ(
        startReport(),
        fmt::format(
            R"({{"event":"level_start","params":{{"level_number":1,"level_count":{},"level_random":1}}}})",
            mainCount() + 3));
}

TEST_F(LevelChoiceTest, PoolOfSeveralPlaysAndReportsTheDrawnIndex) {
    const std::vector<engine::Asset<levelSO>> pool{level("straight"), level("poolWall"),
                                                   level("poolZones")};
    std::set<int> drawn;
    for (int load = 0; load < 40 && drawn.size() < pool.size(); ++load) {
        loadWithLevel(mainCount() + 1);
        setPool(pool);
        frames(1);
        const int index = lm().originalLevelNumb;
        ASSERT_TRUE(index >= 0 && index < 3) << index;
        EXPECT_EQ(lm().curLevel, pool[static_cast<std::size_t>(index)]);
        tapStart();
        std::string last;
        for (const auto& l : analyticsLines())
            if (l.find("level_start") != std::string::npos) last = l;
        EXPECT_EQ(
            last,
            fmt::format(R"({{"event":"level_start","params":{{"level_number":{},"level_count":{},)"
                        R"("level_random":1}}}})",
                        index + 1, mainCount() + 2));
        drawn.insert(index);
    }
    EXPECT_EQ(drawn.size(), pool.size());
}

TEST_F(LevelChoiceTest, SeededGeneratorGivesTheSameDraws) {
    auto draws = [this] {
        std::vector<int> out;
        engine::Random::seed(42);
        for (int i = 0; i < 6; ++i) {
            loadWithLevel(mainCount());
            frames(1);
            out.push_back(lm().originalLevelNumb);
        }
        return out;
    };
    EXPECT_EQ(draws(), draws());
}

TEST_F(LevelChoiceTest, DebugModePlaysTheDebugLevelWithoutTouchingTheRandomFields) {
    loadWithLevel(mainCount() + 7);
    playDebugLevel(level("straight"));
    lm().originalLevelNumb = 11;
    frames(1);
    EXPECT_EQ(lm().curLevel, level("straight"));
    EXPECT_FALSE(lm().inRandom);
    EXPECT_EQ(lm().originalLevelNumb, 11);
    tapStart();
    EXPECT_EQ(
        startReport(),
        fmt::format(
            R"({{"event":"level_start","params":{{"level_number":12,"level_count":{},"level_random":0}}}})",
            mainCount() + 8));
}

TEST_F(LevelChoiceTest, EmptyPoolFallsBackToTheLastMainLevelWithAWarning) {
    loadWithLevel(mainCount());
    setPool({});
    engine::Log::startCapture();
    frames(1);
    EXPECT_TRUE(engine::Log::contains("W ") && engine::Log::contains("RANDOM LEVEL POOL IS EMPTY"));
    engine::Log::stopCapture();
    EXPECT_EQ(lm().curLevel, progression()->allLevelsMain.back().load());
    EXPECT_FALSE(lm().inRandom);
    EXPECT_EQ(playerManager::Instance->mainLevel, mainCount());
}

TEST_F(LevelChoiceTest, NegativeCounterIsClampedToTheFirstLevelWithAWarning) {
    loadWithLevel(-4);
    engine::Log::startCapture();
    frames(1);
    EXPECT_TRUE(engine::Log::contains("SAVED LEVEL -4 BELOW 0"));
    engine::Log::stopCapture();
    EXPECT_EQ(playerManager::Instance->mainLevel, 0);
    EXPECT_EQ(lm().curLevel, progression()->allLevelsMain.front().load());
    EXPECT_EQ(uiManager::Instance->_upPanelUi->levelText->text, "LEVEL 1");
    gameManager::Instance->SetState(gameManager::State::win);
    EXPECT_EQ(readSave(),
              R"({"mainLevel":1,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
}

// A level whose template turns out broken when it is first played: a copy of the plain level
// whose template lives in a content tree of its own, with one bad field.
struct BrokenLevelTest : LevelChoiceTest {
    std::unique_ptr<engine::Content> brokenContent;
    engine::Asset<levelSO> broken() {
        const std::string dir = dataDir + "/brokenContent";
        std::filesystem::create_directories(dir + "/templates/levels");
        std::ofstream(dir + "/templates/levels/broken.json")
            << R"({"name": "broken", "components": [{"type": "levelPrefab", "myFinishType": "shop"}],
                  "children": [{"name": "gate", "components": [{"type": "arkaMain", "influenceAmout": "ten"}]}]})";
        brokenContent = std::make_unique<engine::Content>(dir);
        auto lvl = std::make_shared<levelSO>(*level("straight"));
        lvl->levelPrefab =
            engine::DeferredPrefab(brokenContent->weak(), "templates/levels/broken.json");
        return lvl;
    }
    static constexpr const char* kError =
        "templates/levels/broken.json: broken/gate: arkaMain.influenceAmout: expected a number, "
        "got a string";
};

TEST_F(BrokenLevelTest, AMainLevelThatDoesNotLoadIsReplacedAndTheCounterKept) {
    loadWithLevel(1);
    replaceMainLevel(1, broken());
    engine::Log::startCapture();
    frames(1);
    const std::vector<std::string> log = engine::Log::stopCapture();
    const auto substitute = progression()->levelsRandom.front().load();
    EXPECT_EQ(log, (std::vector<std::string>{
                       fmt::format("E 0.017 {}", kError),
                       "E 0.017 LEVEL templates/levels/broken.json DOES NOT LOAD",
                       fmt::format("W 0.017 PLAYING {} INSTEAD", substitute->levelPrefab.name())}));
    EXPECT_EQ(brokenContent->deferredFailures(), 1);
    EXPECT_EQ(find("broken"), nullptr) << "nothing of the broken level is built";
    EXPECT_EQ(lm().curLevel, substitute);
    ASSERT_TRUE(lm()._levelPrefab);
    EXPECT_TRUE(lm().finishPoint);
    EXPECT_EQ(playerManager::Instance->mainLevel, 1);
    EXPECT_EQ(uiManager::Instance->_upPanelUi->levelText->text, "LEVEL 2");
    gameManager::Instance->SetState(gameManager::State::win);
    EXPECT_EQ(readSave(), R"({"mainLevel":2,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})")
        << "a win there moves on past the broken level";
}

TEST_F(BrokenLevelTest, ABrokenDebugLevelIsNotReplaced) {
    loadMain(0);
    playDebugLevel(broken());
    engine::Log::startCapture();
    frames(30);
    EXPECT_TRUE(engine::Log::contains(kError));
    EXPECT_TRUE(engine::Log::contains("NO LEVEL TO PLAY"));
    EXPECT_FALSE(engine::Log::contains("INSTEAD"));
    engine::Log::stopCapture();
    EXPECT_FALSE(lm()._levelPrefab);
    EXPECT_EQ(find("broken"), nullptr);
}

// An empty entry names no level: nothing is played in its place (only a level that does not
// build is replaced).
TEST_F(LevelChoiceTest, AnEmptyMainEntryIsNoLevelToPlay) {
    loadWithLevel(1);
    replaceMainLevel(1, nullptr);
    engine::Log::startCapture();
    frames(1);
    EXPECT_TRUE(engine::Log::contains("NO LEVEL TO PLAY"));
    EXPECT_FALSE(engine::Log::contains("INSTEAD"));
    engine::Log::stopCapture();
    EXPECT_FALSE(lm().curLevel);
    EXPECT_FALSE(lm()._levelPrefab);
}

TEST_F(LevelChoiceTest, ProgressBarFillsWithTheDistanceToTheFinishPoint) {
    loadMain(0);
    playDebugLevel(level("straight"));
    frames(2);
    EXPECT_FLOAT_EQ(fill(), 0.f);
    // The bar follows the hero in any state, wherever it is put.
    hero& h = *gameManager::Instance->_hero;
    for (auto [z, expected] :
         {std::pair{60.f, 0.5f}, {120.f, 1.f}, {150.f, 1.f}, {30.f, 0.25f}, {-10.f, 0.f}}) {
        h.node().setPosition({0.f, 0.f, z});
        frames(1);
        EXPECT_NEAR(fill(), expected, 1e-5f) << z;
    }
}

TEST_F(LevelChoiceTest, MoneyPackageIsTheFirstOfItsCurrencyOrADefaultWithAWarning) {
    loadMain(0);
    auto custom = std::make_shared<levelSO>(*level("straight"));
    MoneySerialize euroA, euroB;
    euroA.myMoneyType = euroB.myMoneyType = gameplaySettingsSO::MoneyType::euro;
    euroA.cashMaterial = content->material("cashEuro");
    euroB.cashMaterial = content->material("cashRuble");
    custom->myMoneys = {euroA, euroB};
    playDebugLevel(custom);
    engine::Log::startCapture();
    frames(1);  // the hero starts on dollars, which this level lacks
    EXPECT_TRUE(engine::Log::contains("W ") && engine::Log::contains("CANT FIND MONEY SUCH TYPE"));
    engine::Log::stopCapture();

    EXPECT_EQ(lm().GetMoneyPackage(gameplaySettingsSO::MoneyType::euro).cashMaterial,
              euroA.cashMaterial);
    const MoneySerialize none = lm().GetMoneyPackage(gameplaySettingsSO::MoneyType::yuan);
    EXPECT_EQ(none.myMoneyType, gameplaySettingsSO::MoneyType::yuan);
    EXPECT_FALSE(none.cashMaterial);
    EXPECT_FALSE(none.particleMaterial);
}

TEST_F(LevelChoiceTest, ThemeSetsTheSkyAndTheGroundOrTheDefaultThemeDoes) {
    const auto meadow = content->asset<themeSO>("data/themes/meadow.json");
    const auto desert = content->asset<themeSO>("data/themes/desert.json");
    ASSERT_TRUE(meadow && desert);
    ASSERT_NE(meadow->skyColor, desert->skyColor);
    for (const auto& [theme, expected] :
         {std::pair{desert, desert}, std::pair{engine::Asset<themeSO>{}, meadow}}) {
        SCOPED_TRACE(expected == meadow ? "no theme" : "desert");
        loadMain(0);
        auto custom = std::make_shared<levelSO>(*level("straight"));
        custom->theme = theme;
        playDebugLevel(custom);
        frames(1);
        const engine::Camera* cam =
            gameManager::Instance->_camParent->camNode()->object().get<engine::Camera>();
        EXPECT_EQ(cam->clearColor, expected->skyColor);
        EXPECT_EQ(find("straight/ground")->get<engine::Renderer>()->material,
                  expected->groundMaterial);
    }
}

TEST_F(LevelChoiceTest, SceneryLinesBothSidesOfTheGroundAndStandsAtTheFinish) {
    const engine::Prefab marker = content->prefab("templates/scenery/meadow/edge.json");
    auto theme = std::make_shared<themeSO>();
    theme->edge = theme->finishArch = marker;
    theme->sideProps = {marker};
    theme->propSpacing = 20.f;
    theme->propOffset = 5.f;
    loadMain(0);
    auto custom = std::make_shared<levelSO>(*level("straight"));
    custom->theme = theme;
    playDebugLevel(custom);
    frames(1);
    // straight's ground: 8 wide, from z -20 to 140; its finish at z 120.
    int edges = 0, arches = 0, left = 0, right = 0;
    for (const engine::Node* n : find("straight")->node().children()) {
        if (n->object().name() != "meadowEdge") continue;
        const glm::vec3 p = n->position();
        if (n->localScale().z > 1.f) {
            ++edges;
            EXPECT_NEAR(std::abs(p.x), 4.f, 1e-4f);
            EXPECT_FLOAT_EQ(n->localScale().z, 160.f);
        } else if (std::abs(p.x) < 1e-4f) {
            ++arches;
            EXPECT_FLOAT_EQ(p.z, 120.f);
        } else {
            EXPECT_NEAR(std::abs(p.x), 9.f, 1e-4f);
            EXPECT_GE(p.z, -20.f);
            (p.x < 0.f ? left : right)++;
        }
    }
    EXPECT_EQ(edges, 2);
    EXPECT_EQ(arches, 1);
    EXPECT_GE(left, 8);
    EXPECT_LE(std::abs(left - right), 1) << "props alternate sides";
}

TEST_F(LevelChoiceTest, EdgesWithALengthAreRepeatedEndToEnd) {
    auto theme = std::make_shared<themeSO>();
    theme->edge = content->prefab("templates/scenery/meadow/edge.json");
    theme->edgeLength = 20.f;
    loadMain(0);
    auto custom = std::make_shared<levelSO>(*level("straight"));
    custom->theme = theme;
    playDebugLevel(custom);
    frames(1);
    std::set<float> left, right;  // straight's ground: z -20 to 140, so 8 pieces a side
    for (const engine::Node* n : find("straight")->node().children()) {
        if (n->object().name() != "meadowEdge") continue;
        EXPECT_EQ(n->localScale(), glm::vec3(1.f));
        (n->position().x < 0.f ? left : right).insert(n->position().z);
    }
    EXPECT_EQ(left, right);
    ASSERT_EQ(right.size(), 8u);
    EXPECT_FLOAT_EQ(*right.begin(), -10.f);
    EXPECT_FLOAT_EQ(*right.rbegin(), 130.f);
}

}  // namespace
