// Models are read ahead of the frames that draw them: a session's first level while the scene
// loads, the next level while a win's results page shows (the next main level, or past the main
// levels every level of the random pool, one of which the load draws). The bot plays sessions of
// several levels headless; after every frame each renderer's model is asked for, as a window's
// draw list would, and no frame may find one unread or name one outside a results page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/ModelFile.h"
#include "engine/app/Runner.h"
#include "engine/core/Log.h"
#include "engine/look/Renderer.h"
#include "engine/scene/Node.h"
#include "game/flow/GameSetup.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"

namespace {

using GameState = gameManager::State;

void askForEveryModel(const engine::Object& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (const auto* r = dynamic_cast<const engine::Renderer*>(c.get())) engine::modelOf(*r);
    for (const engine::Node* child : o.node().children()) askForEveryModel(child->object());
}

struct Session {
    int savedLevel;                   // the save the session starts from
    std::vector<std::string> played;  // the levels it is to play, the first the session's first
};

class ModelReadAhead : public ::testing::TestWithParam<Session> {};

}  // namespace

TEST_P(ModelReadAhead, NoFrameReadsAModelAndOnlyResultsPagesNameThem) {
    namespace fs = std::filesystem;
    const Session& s = GetParam();
    const fs::path dir =
        fs::temp_directory_path() /
        ("stackrun-read-ahead-" + std::to_string(::getpid()) + "-" + std::to_string(s.savedLevel));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::ofstream(dir / "myData.json")
        << R"({"mainLevel":)" << s.savedLevel
        << R"(,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})";
    engine::RunOptions o;
    o.headless = true;
    o.bot = true;
    o.contentDir = STACKRUN_SOURCE_DIR "/content";
    o.dataDir = dir.string();
    auto runner = std::make_unique<engine::Runner>(o, game::runHooks());
    const int readsBefore = engine::ModelFile::gameThreadReads();
    ASSERT_TRUE(runner->start());
    engine::Log::setEcho(false);
    engine::Log::startCapture();

    std::vector<std::string> played;
    std::set<std::string> namedOutsideResults;
    GameState was = GameState::wait;
    while (played.size() < s.played.size() && runner->framesRun() < 60u * 60u * 10u) {
        const int named = engine::ModelFile::namedCount();
        runner->frame();
        for (const engine::Object* root : runner->world()->scene.roots()) askForEveryModel(*root);
        const gameManager* gm = gameManager::Instance.get();
        const levelManager* lm = levelManager::Instance.get();
        ASSERT_TRUE(gm && lm);
        const std::string level = lm->curLevel ? lm->curLevel->levelPrefab.name() : "";
        if (gm->myState != GameState::win && engine::ModelFile::namedCount() != named)
            namedOutsideResults.insert(level);
        if (gm->myState == GameState::win && was != GameState::win) played.push_back(level);
        was = gm->myState;
    }
    const std::vector<std::string> log = engine::Log::stopCapture();
    engine::Log::setEcho(std::getenv("STACKRUN_TEST_LOG") != nullptr);
    runner.reset();
    fs::remove_all(dir, ec);
    EXPECT_EQ(engine::ModelFile::gameThreadReads(), readsBefore);
    EXPECT_TRUE(namedOutsideResults.empty())
        << "models named in play or in a load frame of " << *namedOutsideResults.begin();
    ASSERT_EQ(played.size(), s.played.size());
    for (std::size_t i = 0; i < played.size(); ++i)
        if (s.played[i] != "pool")
            EXPECT_EQ(played[i], "templates/levels/" + s.played[i] + ".json");
        else
            EXPECT_EQ(played[i].rfind("templates/levels/pool", 0), 0u) << played[i];
    for (const std::string& line : log)
        EXPECT_EQ(line.find("MODEL READ ON THE GAME THREAD"), std::string::npos) << line;
}

// finishBranch's figures stand in shooting finishes at the ends of branches not yet taken; the
// last main level is followed by levels drawn from the pool.
INSTANTIATE_TEST_SUITE_P(Sessions, ModelReadAhead,
                         ::testing::Values(Session{10, {"shredderRun", "finishBranch", "level5"}},
                                           Session{29, {"finale", "pool", "pool"}}),
                         [](const auto& info) {
                             return "FromSavedLevel" + std::to_string(info.param.savedLevel);
                         });
