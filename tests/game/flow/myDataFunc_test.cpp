// The save file: created from the default text, read at every scene load, rewritten whole on a
// win, kept aside when it cannot be used.
#include "game/flow/myDataFunc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "game/flow/gameManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "support/FileSizeLimit.h"
#include "support/GameFixture.h"

namespace {

constexpr const char* kDefault =
    R"({"mainLevel":0,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})";

struct SaveFileTest : GameFixture {
    playerManager& player() { return *playerManager::Instance; }
    std::string levelLabel() { return uiManager::Instance->_upPanelUi->levelText->text; }
    // The win page saves; its button reloads the scene, which reads the save again.
    void winAndReload() {
        gameManager::Instance->SetState(gameManager::State::win);
        world->scene.requestLoad("main");
        frames(2);
    }
    static int count(const std::vector<std::string>& lines, const std::string& fragment) {
        int n = 0;
        for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
};

TEST_F(SaveFileTest, FreshPlayerGetsTheDefaultFileAndLevelOne) {
    ASSERT_FALSE(saveExists());
    loadMain();
    EXPECT_EQ(readSave(), kDefault);
    EXPECT_EQ(myDataFunc::Instance->dataFromJson, kDefault);
    EXPECT_EQ(myDataFunc::Instance->filePath, savePath());
    EXPECT_EQ(player().mainLevel, 0);
    EXPECT_EQ(levelLabel(), "LEVEL 1");
}

TEST_F(SaveFileTest, MissingKeysReadAsZeroAndUnknownKeysAreIgnored) {
    struct Case {
        const char* file;
        int mainLevel, money, fio, lims;
    };
    for (const Case& c :
         {Case{R"({"mainLevel":2})", 2, 0, 0, 0},
          Case{R"({"lastItemMoneySpend":25,"bonus":7,"mainLevel":1,"money":40})", 1, 40, 0, 25},
          Case{"{}", 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.file);
        writeSave(c.file);
        loadMain();
        EXPECT_EQ(player().mainLevel, c.mainLevel);
        EXPECT_EQ(player().money, c.money);
        EXPECT_EQ(player().finishItemsOpen, c.fio);
        EXPECT_EQ(player().lastItemMoneySpend, c.lims);
        EXPECT_EQ(readSave(), c.file) << "reading leaves the file alone";
    }
}

TEST_F(SaveFileTest, SaveWritesAllFourKeysInOrderWhateverTheFileHeld) {
    writeSave(R"({"lastItemMoneySpend":25,"mainLevel":3,"finishItemsOpen":1})");
    loadMain();
    player().SaveValues();
    EXPECT_EQ(readSave(),
              R"({"mainLevel":3,"money":0,"finishItemsOpen":1,"lastItemMoneySpend":25})");
    EXPECT_EQ(myDataFunc::Instance->dataToJson, readSave());
}

TEST_F(SaveFileTest, DeleteFileOnStartStartsEveryLoadFromTheDefaultText) {
    writeSave(R"({"mainLevel":2,"money":9,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    loadMain(0);
    myDataFunc::Instance->deleteFileOnStart = true;
    frames(1);
    EXPECT_EQ(readSave(), kDefault);
    EXPECT_EQ(player().mainLevel, 0);
}

// The flag authored on: the win saves level 2, and the reload that follows starts over from the
// default text, so the counter never advances.
TEST_F(SaveFileTest, DeleteFileOnStartAlsoStartsTheReloadAfterAWinFromTheDefault) {
    world->scene.setBuilder([this](engine::Scene& scene, const std::string& name) {
        std::vector<std::string> errors;
        if (!content->buildScene(scene, name, errors)) ADD_FAILURE() << errors.front();
        if (engine::Object* o = scene.find("saveData"))
            o->get<myDataFunc>()->deleteFileOnStart = true;
    });
    world->scene.load("main");
    frames(1);
    for (int win = 0; win < 2; ++win) {
        SCOPED_TRACE(win);
        gameManager::Instance->SetState(gameManager::State::win);
        EXPECT_EQ(player().mainLevel, 1);
        EXPECT_NE(readSave(), kDefault) << "the win saved";
        world->scene.requestLoad("main");
        frames(2);
        EXPECT_EQ(readSave(), kDefault);
        EXPECT_EQ(player().mainLevel, 0);
        EXPECT_EQ(levelLabel(), "LEVEL 1");
    }
}

TEST_F(SaveFileTest, BrokenFileIsKeptAsideWithAWarningAndPlayStartsFromTheDefault) {
    for (const char* broken : {"{\"mainLevel\":3,", "[1,2,3]", R"({"mainLevel":"three"})",
                               R"({"mainLevel":1.5})", R"({"mainLevel":99999999999})"}) {
        SCOPED_TRACE(broken);
        writeSave(broken);
        engine::Log::startCapture();
        loadMain();
        const bool warned = engine::Log::contains("CANT BE READ");
        engine::Log::stopCapture();
        EXPECT_TRUE(warned);
        EXPECT_EQ(readSave(), kDefault);
        EXPECT_EQ(player().mainLevel, 0);
        EXPECT_EQ(levelLabel(), "LEVEL 1");
        std::ifstream aside(savePath() + ".broken");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, broken);
        std::filesystem::remove(savePath() + ".broken");
    }
}

TEST_F(SaveFileTest, ASecondBrokenFileDoesNotReplaceTheFirstOneKeptAside) {
    writeSave("first");
    loadMain();
    writeSave("second");
    world->scene.requestLoad("main");
    frames(2);
    std::ifstream first(savePath() + ".broken"), second(savePath() + ".broken1");
    std::string a, b;
    first >> a;
    second >> b;
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "second");
}

TEST_F(SaveFileTest, UnwritableDirectoryLogsAnErrorAndTheGameGoesOn) {
    std::ofstream(dataDir + "/blocker") << "a file where the directory should be";
    world->storage.setDirectory(dataDir + "/blocker/data");
    engine::Log::startCapture();
    loadMain();
    player().SaveValues();
    world->storage.flush();  // a save's failure is known once the disk has answered
    const auto lines = engine::Log::stopCapture();
    int errors = 0;
    for (const auto& l : lines)
        errors += l.rfind("E ", 0) == 0 && l.find("CANT WRITE SAVE FILE") != std::string::npos;
    EXPECT_EQ(errors, 2) << "the default text and the save";
    EXPECT_EQ(player().mainLevel, 0);
    EXPECT_EQ(levelLabel(), "LEVEL 1") << "the start-up chain went on";
    ASSERT_TRUE(uiManager::Instance->startPageObj->activeSelf());
}

// However the disk refuses the save, each win still moves the player on: the progress is kept
// in memory, each failed save is reported once, and the first save the disk takes writes it.
TEST_F(SaveFileTest, AnUnwritableSaveStillMovesThePlayerOnAndIsWrittenOnceTheDiskRecovers) {
    namespace fs = std::filesystem;
    std::unique_ptr<FileSizeLimit> full;
    struct Fault {
        const char* name;
        std::function<void(const std::string&save)> make, mend;
    };
    const std::vector<Fault> faults = {
        {"a full disk", [&full](const std::string&) { full = std::make_unique<FileSizeLimit>(0); },
         [&full](const std::string&) { full.reset(); }},
        {"a directory in the save's place",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         [](const std::string& p) { fs::remove(p); }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        writeSave(R"({"mainLevel":1,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
        loadMain();
        f.make(savePath());
        engine::Log::startCapture();
        winAndReload();
        winAndReload();
        world->storage.flush();
        const auto lines = engine::Log::stopCapture();
        EXPECT_EQ(count(lines, "CANT WRITE SAVE FILE"), 2) << "one report per failed save";
        EXPECT_EQ(player().mainLevel, 3);
        EXPECT_EQ(levelLabel(), "LEVEL 4");
        f.mend(savePath());
        winAndReload();
        EXPECT_EQ(readSave(),
                  R"({"mainLevel":4,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
        EXPECT_EQ(player().mainLevel, 4);
    }
}

// /proc/self/mem cannot be read at offset 0, even by root: a save that is there but unreadable.
TEST_F(SaveFileTest, AnUnreadableSaveIsLeftAloneAndPlayStartsFromTheDefaultInMemory) {
    namespace fs = std::filesystem;
    fs::create_symlink("/proc/self/mem", savePath());
    engine::Log::startCapture();
    loadMain();
    const auto lines = engine::Log::stopCapture();
    EXPECT_EQ(count(lines, "CANT BE READ"), 1);
    EXPECT_EQ(count(lines, "LEFT AS IT IS"), 1);
    EXPECT_TRUE(fs::is_symlink(savePath())) << "not moved aside";
    EXPECT_FALSE(fs::exists(savePath() + ".broken"));
    EXPECT_EQ(player().mainLevel, 0);
    EXPECT_EQ(levelLabel(), "LEVEL 1");
}

// A directory in the save's place is named once and left alone; play starts from the default.
TEST_F(SaveFileTest, ADirectoryInTheSavesPlaceIsNamedAndLeftAlone) {
    namespace fs = std::filesystem;
    fs::create_directory(savePath());
    engine::Log::startCapture();
    loadMain();
    const auto lines = engine::Log::stopCapture();
    EXPECT_EQ(
        count(lines, "SAVE FILE " + savePath() +
                         " CANT BE READ (not a file), LEFT AS IT IS, PLAYING FROM DEFAULT DATA"),
        1)
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(fs::is_directory(savePath()));
    EXPECT_EQ(levelLabel(), "LEVEL 1");
}

TEST_F(SaveFileTest, OutOfRangeSaveValuesNeitherWrapNorIndexBelowZero) {
    struct Case {
        const char* file;
        int mainLevel, fio, lims;
        const char* warning;
    };
    for (const Case& c : {Case{R"({"mainLevel":9,"finishItemsOpen":-1})", 9, 0, 0,
                               "SAVED finishItemsOpen -1 BELOW 0"},
                          Case{R"({"finishItemsOpen":-2147483648})", 0, 0, 0, "BELOW 0"},
                          Case{R"({"finishItemsOpen":1,"lastItemMoneySpend":-2147483648})", 0, 1, 0,
                               "SAVED lastItemMoneySpend -2147483648 BELOW 0"}}) {
        SCOPED_TRACE(c.file);
        writeSave(c.file);
        engine::Log::startCapture();
        loadMain();
        const bool warned = engine::Log::contains(c.warning);
        engine::Log::stopCapture();
        EXPECT_TRUE(warned);
        EXPECT_EQ(player().mainLevel, c.mainLevel);
        EXPECT_EQ(player().finishItemsOpen, c.fio);
        EXPECT_EQ(player().lastItemMoneySpend, c.lims);
    }
    // The level counter stops at the top of its range instead of wrapping back to level 1.
    writeSave(R"({"mainLevel":2147483647})");
    loadMain();
    winAndReload();
    EXPECT_EQ(readSave(),
              R"({"mainLevel":2147483647,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    EXPECT_EQ(player().mainLevel, 2147483647);
    EXPECT_EQ(levelLabel(), "LEVEL 2147483647");
}

TEST_F(SaveFileTest, ASaveFileNameThatLeavesTheDataDirectoryIsRefused) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(dataDir) / "data", outside = fs::path(dataDir) / "x";
    world->storage.setDirectory(data.string());
    std::ofstream(outside) << "a file of the player's";
    for (const std::string& name :
         {std::string("../x"), outside.string(), std::string("a//b"), std::string()}) {
        SCOPED_TRACE(name);
        loadMain(0);
        myDataFunc::Instance->fileName = name;
        myDataFunc::Instance->deleteFileOnStart = true;
        engine::Log::startCapture();
        frames(1);
        const bool refused = engine::Log::contains("SAVE FILE NAME REFUSED");
        engine::Log::stopCapture();
        EXPECT_TRUE(refused);
        EXPECT_EQ(myDataFunc::Instance->filePath, (data / "myData.json").string());
        player().SaveValues();
    }
    std::ifstream in(outside);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "a file of the player's") << "neither deleted nor written";
}

TEST_F(SaveFileTest, PlayerValueSettersLogAndSetTheirField) {
    loadMain();
    engine::Log::startCapture();
    player().SetOpenItem(3);
    player().SetItemMoneySpend(25);
    player().SaveValues();
    EXPECT_TRUE(engine::Log::contains("SET OPEN ITEM 3"));
    EXPECT_TRUE(engine::Log::contains("SET MONEY SPEND ITEM 25"));
    EXPECT_TRUE(engine::Log::contains("SAVE VALUES"));
    engine::Log::stopCapture();
    EXPECT_EQ(readSave(),
              R"({"mainLevel":0,"money":0,"finishItemsOpen":3,"lastItemMoneySpend":25})");
}

TEST_F(SaveFileTest, WriteToJsonTakesLevelAndMoneyAndKeepsTheOtherTwo) {
    loadMain();
    myDataFunc& data = *myDataFunc::Instance;
    data.WriteToJsonWithValues(1, 2, 3, 4);
    player().mainLevel = 7;
    player().money = 8;
    data.WriteToJson();
    EXPECT_EQ(readSave(),
              R"({"mainLevel":7,"money":8,"finishItemsOpen":3,"lastItemMoneySpend":4})");
}

}  // namespace
