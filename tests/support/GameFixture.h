#pragma once
// A whole game in a test: the engine and game types registered, the content of the source tree,
// a fresh data directory per test, the main scene loaded through the real start-up chain, fixed
// 1/60 s frames and scripted taps and drags on the 1080 x 1920 reference screen.
//
//   struct MyTest : GameFixture {};
//   TEST_F(MyTest, Something) {
//       writeSave(R"({"mainLevel":2})");   // optional, before the load
//       loadMain();                        // builds scenes/main.json; the first frame runs the
//       chain tapStart();                        // taps the start page: play frames(60);
//   }
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/World.h"
#include "engine/data/Content.h"
#include "game/data/levelProgressionSO.h"
#include "game/data/levelSO.h"

namespace engine {
class Widget;
}

struct GameFixture : ::testing::Test {
    static constexpr float kFrame = 1.f / 60;
    static constexpr glm::vec2 kScreen{1080.f, 1920.f};

    GameFixture();
    ~GameFixture() override;

    float frameTime = kFrame;  // of every frame the fixture runs
    std::string dataDir;       // a new, empty directory per test
    std::unique_ptr<engine::Content> content;
    std::unique_ptr<engine::World> world;
    std::vector<std::string> loadErrors;  // of every scene load, the reloads too

    // Builds the main scene (reloads build from the content too) and runs `firstFrames` frames:
    // the first one runs the start-up chain. Fails the test on content errors.
    void loadMain(int firstFrames = 1);
    void frames(int n = 1);
    void seconds(float s);  // whole frames for s seconds

    // Level data of the content. `level("straight")` is data/levels/straight.json: a plain run
    // to an empty shop finish, for tests that need a level to end the same way whatever the
    // authored levels hold.
    engine::Asset<levelSO> level(const std::string& name) const;
    engine::Asset<levelProgressionSO> progression() const;  // data/progression.json
    // Between loadMain(0) and the first frame: this load plays `lvl` as the debug level, or as
    // main level `index` (in a copy of the progression; later loads use the authored one).
    void playDebugLevel(engine::Asset<levelSO> lvl);
    void replaceMainLevel(std::size_t index, engine::Asset<levelSO> lvl);

    // Pointer at screen pixels (x right, y up from the bottom-left corner). Each of these runs
    // one frame, in which the pointer is down (held) / moved (held) / up.
    void press(glm::vec2 px);
    void move(glm::vec2 px);
    void release();
    // Down in one frame, up in the next: a button under px is clicked on the second frame.
    void tap(glm::vec2 px);
    void tapStart();  // the centre of the start page
    void key(const std::string& name);

    // The screen centre of a widget on the current screen; `path` names its object, e.g.
    // "ui/winPage/continueButton". Fails the test when there is no widget there.
    glm::vec2 widgetCenter(const std::string& path);
    const engine::Widget* widgetAt(const std::string& path);
    engine::Object* find(const std::string& path) const;

    // The save file and the analytics lines in the data directory, once the saves on their way
    // are written.
    std::string savePath() const;
    bool saveExists() const;
    std::string readSave() const;
    void writeSave(const std::string& text) const;
    std::vector<std::string> analyticsLines() const;  // as written to analytics.jsonl
};
