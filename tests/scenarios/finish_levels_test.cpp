// The finish levels played headless from the start tap: each reaches its win page with the bot;
// the branch finish's progress reaches the save file and the next play of the level starts from
// it; and the bot plays every main level of the game in a row.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/core/Log.h"
#include "game/camera/camParent.h"
#include "game/finish/branchFinish.h"
#include "game/finish/finishShooting.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

struct FinishLevels : GameFixture {
    bot* player = nullptr;

    int indexOf(const std::string& name) {
        const auto& main = levelManager::Instance->_levelProgression->allLevelsMain;
        for (std::size_t i = 0; i < main.size(); ++i)
            if (main[i].load()->levelPrefab.name() == "templates/levels/" + name + ".json")
                return static_cast<int>(i);
        ADD_FAILURE() << name << " is not a main level";
        return -1;
    }
    void writeProgress(int mainLevel, int open, int spent) {
        writeSave(fmt::format(
            R"({{"mainLevel":{},"money":0,"finishItemsOpen":{},"lastItemMoneySpend":{}}})",
            mainLevel, open, spent));
    }
    // Loads the main scene once to learn the level's place in the list, then starts on it.
    void startOn(const std::string& name, int open = 0, int spent = 0) {
        loadMain();
        const int index = indexOf(name);
        writeProgress(index, open, spent);
        world->scene.requestLoad("main");
        frames(2);
        ASSERT_EQ(levelManager::Instance->curLevel->levelPrefab.name(),
                  "templates/levels/" + name + ".json");
        engine::Object& o = world->scene.create("bot");
        o.setDontDestroyOnLoad(true);
        player = &o.add<bot>();
    }
    gameManager::State playOut(float limit = 90.f) {
        for (int i = 0; i < static_cast<int>(limit * 60.f); ++i) {
            frames(1);
            const auto s = gameManager::Instance->myState;
            if (s == gameManager::State::win || s == gameManager::State::loose) return s;
        }
        return gameManager::Instance->myState;
    }
    struct Saved {
        int mainLevel = -1, open = -1, spent = -1;
    };
    Saved saved() {
        const std::string text = readSave();
        std::smatch m;
        Saved s;
        if (std::regex_match(
                text, m,
                std::regex(
                    R"(\{"mainLevel":(-?\d+),"money":\d+,"finishItemsOpen":(\d+),"lastItemMoneySpend":(\d+)\})"))) {
            s.mainLevel = std::stoi(m[1]);
            s.open = std::stoi(m[2]);
            s.spent = std::stoi(m[3]);
        } else {
            ADD_FAILURE() << "save file: " << text;
        }
        return s;
    }
    finishShooting* chosenFinish() {
        const levelPrefab* lp = levelManager::Instance->_levelPrefab.get();
        const branchFinish* bf = lp ? lp->_branchFinish.get() : nullptr;
        return bf && bf->_finishChoosePoint ? bf->_finishChoosePoint->myFS.get() : nullptr;
    }
};

struct FinishLevelWin : FinishLevels, ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(FinishLevelWin, TheBotReachesTheWinPageAndTheSaveMovesOn) {
    const std::string name = GetParam();
    startOn(name);
    const int index = indexOf(name);
    engine::Log::startCapture();
    ASSERT_EQ(playOut(), gameManager::State::win);
    const bool ended = engine::Log::contains("HERO SET STATE finish");
    engine::Log::stopCapture();
    EXPECT_TRUE(ended);
    frames(2);
    EXPECT_TRUE(uiManager::Instance->winPageObj->activeInHierarchy());
    const Saved s = saved();
    EXPECT_EQ(s.mainLevel, index + 1);
    const playerManager& pm = *playerManager::Instance;
    EXPECT_EQ(s.open, pm.finishItemsOpen);
    EXPECT_EQ(s.spent, pm.lastItemMoneySpend);
}

INSTANTIATE_TEST_SUITE_P(Finishes, FinishLevelWin,
                         ::testing::Values("finishRangeRow", "finishRangeSingle", "finishBranch",
                                           "finishBranchSkip", "finishLadder", "finishPile"));

// The skipped fork always goes home. What the shooting paid is in the save file, and the next
// play of the level starts the home finish from it.
TEST_F(FinishLevels, TheBranchFinishsProgressIsSavedAndTheNextPlayStartsFromIt) {
    startOn("finishBranchSkip", 1, 10);
    engine::Log::startCapture();
    ASSERT_EQ(playOut(), gameManager::State::win);
    EXPECT_TRUE(engine::Log::contains("MAKE DECISION home"));
    EXPECT_TRUE(engine::Log::contains("INIT SHOOTING open 1 money 10"));
    engine::Log::stopCapture();
    finishShooting* fs = chosenFinish();
    ASSERT_NE(fs, nullptr);
    const ShootItemSerialize& item = fs->myItems.front();
    const Saved s = saved();
    const int price = item.itemParts[static_cast<std::size_t>(item.partArrNumb)].myPrice;
    EXPECT_EQ(s.open, item.partArrNumb);
    EXPECT_EQ(s.spent, static_cast<int>(static_cast<float>(price) - item.currentPrice));
    EXPECT_GT(s.open * 1000 + s.spent, 1 * 1000 + 10) << "the shooting paid toward the house";

    // The same level again, from the saved progress (before the bot taps on).
    writeProgress(s.mainLevel - 1, s.open, s.spent);
    world->scene.requestLoad("main");
    frames(2);
    for (int i = 0; i < 60 * 60 && !chosenFinish(); ++i) frames(1);
    finishShooting* next = chosenFinish();
    ASSERT_NE(next, nullptr);
    const ShootItemSerialize& again = next->myItems.front();
    const int nextPrice = again.itemParts[static_cast<std::size_t>(s.open)].myPrice;
    EXPECT_EQ(again.partArrNumb, s.open);
    // Money saved toward a part that it fully paid (but that was not yet taken) is dropped.
    EXPECT_FLOAT_EQ(again.currentPrice,
                    static_cast<float>(s.spent >= nextPrice ? nextPrice : nextPrice - s.spent));
}

// In first person the rig stays on the camera point, also after the branch choice has made its
// follow smooth: the run's sideways sway would otherwise pull it back along the track.
struct FirstPerson : FinishLevels, ::testing::WithParamInterface<const char*> {};

TEST_P(FirstPerson, TheCameraStaysOnTheShootersCameraPoint) {
    startOn(GetParam());
    camParent* rig = gameManager::Instance->_camParent.get();
    for (int i = 0; i < 60 * 60 && !rig->inFinishShoot; ++i) frames(1);
    ASSERT_TRUE(rig->inFinishShoot);
    frames(60);
    const engine::Node* point = rig->fpsParent.get();
    ASSERT_NE(point, nullptr);
    EXPECT_LT(glm::distance(rig->node().position(), point->position()), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Finishes, FirstPerson,
                         ::testing::Values("finishRangeRow", "finishBranch"));

// Every main level, one after the other through the reloads, as `stackrun --bot` plays them.
TEST_F(FinishLevels, TheBotPlaysEveryMainLevelInARow) {
    loadMain();
    const int count =
        static_cast<int>(levelManager::Instance->_levelProgression->allLevelsMain.size());
    engine::Object& o = world->scene.create("bot");
    o.setDontDestroyOnLoad(true);
    player = &o.add<bot>();
    for (int level = 0; level < count; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(playerManager::Instance->mainLevel, level);
        EXPECT_EQ(playOut(), gameManager::State::win);
        for (int i = 0; i < 300 && gameManager::Instance->myState != gameManager::State::wait; ++i)
            frames(1);
        for (int i = 0; i < 300 && gameManager::Instance->myState == gameManager::State::wait; ++i)
            frames(1);
    }
    EXPECT_EQ(playerManager::Instance->mainLevel, count);
    EXPECT_TRUE(levelManager::Instance->inRandom);
}
