// Level choice from the saved counter, the random pool, the debug level, spawning, the finish
// point, the progress bar and the currency packages.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct LevelChoiceTest : GameFixture {
    levelManager& lm() { return *levelManager::Instance; }
    engine::Asset<levelSO> level(const std::string& name) {
        return content->asset<levelSO>("data/levels/" + name + ".json");
    }
    // The scene built and awake; its first frame (the start-up chain) not yet run.
    void loadWithSave(const std::string& save) {
        writeSave(save);
        loadMain(0);
    }
    std::string lastStartReport() {
        for (const auto& l : analyticsLines())
            if (l.find("level_start") != std::string::npos) return l;
        return {};
    }
    float fill() { return uiManager::Instance->_upPanelUi->fillImage->fillAmount; }
};

TEST_F(LevelChoiceTest, CounterIndexesTheMainList) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        loadWithSave(fmt::format(R"({{"mainLevel":{}}})", i));
        frames(1);
        EXPECT_EQ(lm().curLevel, level(fmt::format("level{}", i + 1)));
        EXPECT_FALSE(lm().inRandom);
        ASSERT_TRUE(lm()._levelPrefab);
        EXPECT_EQ(lm()._levelPrefab->object().name(), fmt::format("level{}", i + 1));
    }
}

TEST_F(LevelChoiceTest, LevelIsSpawnedAtTheOriginAndItsFinishPointFound) {
    loadMain();
    engine::Object& root = lm()._levelPrefab->object();
    EXPECT_EQ(root.node().position(), glm::vec3(0.f));
    EXPECT_EQ(root.node().localScale(), glm::vec3(1.f));
    EXPECT_EQ(root.node().localEuler(), glm::vec3(0.f));
    ASSERT_TRUE(lm().finishPoint);
    EXPECT_EQ(lm().finishPoint.get(), &find("level1/finish")->node());
    const hero& h = *gameManager::Instance->_hero;
    EXPECT_FLOAT_EQ(lm().startDistance, lm().finishPoint->position().z - h.node().position().z);
    EXPECT_FLOAT_EQ(lm().startDistance, 120.f);
    EXPECT_GT(h.count(), 0) << "the hero was prepared with its start stack";
}

TEST_F(LevelChoiceTest, PastTheMainListEveryLoadDrawsFromThePool) {
    const auto& pool = content->asset<levelProgressionSO>("data/progression.json")->levelsRandom;
    ASSERT_EQ(pool.size(), 2u);
    std::set<int> drawn;
    for (int load = 0; load < 12; ++load) {
        loadWithSave(R"({"mainLevel":3})");
        frames(1);
        ASSERT_TRUE(lm().inRandom);
        ASSERT_GE(lm().originalLevelNumb, 0);
        ASSERT_LT(lm().originalLevelNumb, 2);
        EXPECT_EQ(lm().curLevel, pool[static_cast<std::size_t>(lm().originalLevelNumb)]);
        drawn.insert(lm().originalLevelNumb);
    }
    EXPECT_EQ(drawn.size(), 2u) << "both pool levels come up in twelve draws";
}

TEST_F(LevelChoiceTest, RandomLevelReportsThePoolIndexAndRandomFlag) {
    loadWithSave(R"({"mainLevel":5})");
    auto progression = std::make_shared<levelProgressionSO>(*lm()._levelProgression);
    progression->levelsRandom = {level("level3")};
    lm()._levelProgression = progression;
    frames(1);
    EXPECT_EQ(lm().curLevel, level("level3"));
    EXPECT_EQ(lm().originalLevelNumb, 0);
    tapStart();
    EXPECT_EQ(lastStartReport(), R"({"event":"level_start","params":{"level_number":1,"level_count":6,"level_random":1}})");
}

TEST_F(LevelChoiceTest, SeededGeneratorGivesTheSameDraws) {
    auto draws = [this] {
        std::vector<int> out;
        engine::Random::seed(42);
        for (int i = 0; i < 6; ++i) {
            loadWithSave(R"({"mainLevel":3})");
            frames(1);
            out.push_back(lm().originalLevelNumb);
        }
        return out;
    };
    EXPECT_EQ(draws(), draws());
}

TEST_F(LevelChoiceTest, DebugModePlaysTheDebugLevelWithoutTouchingTheRandomFields) {
    loadWithSave(R"({"mainLevel":7})");
    lm().debugMode = true;
    lm()._debugLevel = level("level2");
    lm().originalLevelNumb = 11;
    frames(1);
    EXPECT_EQ(lm().curLevel, level("level2"));
    EXPECT_FALSE(lm().inRandom);
    EXPECT_EQ(lm().originalLevelNumb, 11);
    tapStart();
    EXPECT_EQ(lastStartReport(), R"({"event":"level_start","params":{"level_number":12,"level_count":8,"level_random":0}})");
}

TEST_F(LevelChoiceTest, EmptyPoolFallsBackToTheLastMainLevelWithAWarning) {
    loadWithSave(R"({"mainLevel":3})");
    auto progression = std::make_shared<levelProgressionSO>(*lm()._levelProgression);
    progression->levelsRandom.clear();
    lm()._levelProgression = progression;
    engine::Log::startCapture();
    frames(1);
    EXPECT_TRUE(engine::Log::contains("W ") && engine::Log::contains("RANDOM LEVEL POOL IS EMPTY"));
    engine::Log::stopCapture();
    EXPECT_EQ(lm().curLevel, level("level3"));
    EXPECT_FALSE(lm().inRandom);
    EXPECT_EQ(playerManager::Instance->mainLevel, 3);
}

TEST_F(LevelChoiceTest, NegativeCounterIsClampedToTheFirstLevelWithAWarning) {
    loadWithSave(R"({"mainLevel":-4})");
    engine::Log::startCapture();
    frames(1);
    EXPECT_TRUE(engine::Log::contains("SAVED LEVEL -4 BELOW 0"));
    engine::Log::stopCapture();
    EXPECT_EQ(playerManager::Instance->mainLevel, 0);
    EXPECT_EQ(lm().curLevel, level("level1"));
    EXPECT_EQ(uiManager::Instance->_upPanelUi->levelText->text, "LEVEL 1");
    gameManager::Instance->SetState(gameManager::State::win);
    EXPECT_EQ(readSave(), R"({"mainLevel":1,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
}

TEST_F(LevelChoiceTest, ProgressBarFillsWithTheDistanceToTheFinishPoint) {
    loadMain();
    hero& h = *gameManager::Instance->_hero;
    frames(1);
    EXPECT_FLOAT_EQ(fill(), 0.f);
    // The bar follows the hero in any state, wherever it is put.
    for (auto [z, expected] : {std::pair{60.f, 0.5f}, {120.f, 1.f}, {150.f, 1.f}, {30.f, 0.25f}}) {
        h.node().setPosition({0.f, 0.f, z});
        frames(1);
        EXPECT_NEAR(fill(), expected, 1e-5f) << z;
    }
}

TEST_F(LevelChoiceTest, MoneyPackageIsTheFirstOfItsCurrencyOrADefaultWithAWarning) {
    loadWithSave("{}");
    auto custom = std::make_shared<levelSO>(*level("level1"));
    MoneySerialize euroA, euroB;
    euroA.myMoneyType = euroB.myMoneyType = gameplaySettingsSO::MoneyType::euro;
    euroA.cashMaterial = content->material("cashEuro");
    euroB.cashMaterial = content->material("cashRuble");
    custom->myMoneys = {euroA, euroB};
    lm().debugMode = true;
    lm()._debugLevel = custom;
    engine::Log::startCapture();
    frames(1);  // the hero starts on dollars, which this level lacks
    EXPECT_TRUE(engine::Log::contains("W ") && engine::Log::contains("CANT FIND MONEY SUCH TYPE"));
    engine::Log::stopCapture();

    EXPECT_EQ(lm().GetMoneyPackage(gameplaySettingsSO::MoneyType::euro).cashMaterial, euroA.cashMaterial);
    const MoneySerialize none = lm().GetMoneyPackage(gameplaySettingsSO::MoneyType::yuan);
    EXPECT_EQ(none.myMoneyType, gameplaySettingsSO::MoneyType::yuan);
    EXPECT_FALSE(none.cashMaterial);
    EXPECT_FALSE(none.particleMaterial);
}

}  // namespace
