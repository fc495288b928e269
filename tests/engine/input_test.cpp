#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/World.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60;

// Frame state as one comparable value: down, held, up.
struct PointerState {
    bool down, held, up;
    bool operator==(const PointerState&) const = default;
};

PointerState stateOf(const Input& in) {
    return {in.pointerDown(), in.pointerHeld(), in.pointerUp()};
}

std::ostream& operator<<(std::ostream& os, const PointerState& s) {
    return os << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
}

struct InputTest : ::testing::Test {
    World world;
    std::vector<PointerState> run(int frames) {
        std::vector<PointerState> out;
        for (int i = 0; i < frames; ++i) {
            world.frame(kDt);
            out.push_back(stateOf(world.input));
        }
        return out;
    }
};

constexpr PointerState kIdle{false, false, false};
constexpr PointerState kDown{true, true, false};
constexpr PointerState kHeld{false, true, false};
constexpr PointerState kUp{false, false, true};

TEST_F(InputTest, PressHoldRelease) {
    world.input.press({10, 20});
    EXPECT_EQ(run(1), std::vector<PointerState>{kDown});
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(10, 20));
    world.input.move({30, 40});
    EXPECT_EQ(run(2), (std::vector<PointerState>{kHeld, kHeld}));
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(30, 40));
    world.input.release();
    EXPECT_EQ(run(2), (std::vector<PointerState>{kUp, kIdle}));
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(30, 40));
}

TEST_F(InputTest, TapWithinOneFrameIsSeenAsDownThenUp) {
    world.input.press({5, 5});
    world.input.move({7, 8});
    world.input.release();
    EXPECT_EQ(run(3), (std::vector<PointerState>{kDown, kUp, kIdle}));
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(7, 8));
}

TEST_F(InputTest, TwoTapsWithinOneFrameAreBothSeen) {
    world.input.press({1, 1});
    world.input.release();
    world.input.press({2, 2});
    world.input.release();
    EXPECT_EQ(run(5), (std::vector<PointerState>{kDown, kUp, kDown, kUp, kIdle}));
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(2, 2));
}

TEST_F(InputTest, PositionAtReleaseIsKeptOnTheUpFrame) {
    world.input.press({1, 1});
    run(1);
    world.input.move({50, 60});
    world.input.release();
    world.input.move({500, 600});  // after lifting: waits for the next frame
    run(1);
    EXPECT_TRUE(world.input.pointerUp());
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(50, 60));
    run(1);
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(500, 600));
}

TEST_F(InputTest, StrayEventsChangeNothing) {
    world.input.release();  // up without down
    EXPECT_EQ(run(1), std::vector<PointerState>{kIdle});
    world.input.press({1, 1});
    run(1);
    world.input.press({3, 3});  // a second press while held only moves
    EXPECT_EQ(run(1), std::vector<PointerState>{kHeld});
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(3, 3));
}

TEST_F(InputTest, AKeyIsHeldFromItsPressToItsRelease) {
    world.input.keyPress("R");
    run(1);
    EXPECT_TRUE(world.input.keyDown("R"));
    EXPECT_TRUE(world.input.keyHeld("R"));
    world.input.keyPress("R");  // a repeat is no new press
    run(3);
    EXPECT_FALSE(world.input.keyDown("R"));
    EXPECT_TRUE(world.input.keyHeld("R"));
    world.input.keyRelease("R");
    run(1);
    EXPECT_FALSE(world.input.keyHeld("R"));
    world.input.key("C");  // a tap is held for its own frame only
    run(1);
    EXPECT_TRUE(world.input.keyHeld("C"));
    run(1);
    EXPECT_FALSE(world.input.keyHeld("C"));
}

TEST_F(InputTest, KeysCountOnlyOnTheirFrame) {
    world.input.key("R");
    run(1);
    EXPECT_TRUE(world.input.keyDown("R"));
    EXPECT_FALSE(world.input.keyDown("C"));
    EXPECT_FALSE(world.input.keyDown("r"));
    run(1);
    EXPECT_FALSE(world.input.keyDown("R"));
}

TEST_F(InputTest, ScriptDrivesTheFramesOnRealTime) {
    std::string error;
    auto script = ScriptInput::fromText(
        "# a drag\n"
        "\n"
        "0.05 down 100 200   # third frame\n"
        "0.1 move 150 200\n"
        "0.1 key C\n"
        "0.15 up\n",
        &error);
    ASSERT_TRUE(script) << error;
    world.time.timeScale = 0.f;  // the script runs on real time
    world.input.setSource(std::move(script));
    const auto states = run(11);
    std::vector<PointerState> want(11, kHeld);
    want[0] = want[1] = kIdle;
    want[2] = kDown;
    want[8] = kUp;  // 0.15 s is the ninth frame
    want[9] = want[10] = kIdle;
    EXPECT_EQ(states, want);
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(150, 200));
}

TEST_F(InputTest, ScriptKeyAndMoveOnTheSameFrame) {
    auto script = ScriptInput::fromText("0 down 1 2\n0 move 3 4\n0 key R\n");
    ASSERT_TRUE(script);
    world.input.setSource(std::move(script));
    run(1);
    EXPECT_TRUE(world.input.pointerDown());
    EXPECT_TRUE(world.input.keyDown("R"));
    EXPECT_EQ(world.input.pointerPosition(), glm::vec2(3, 4));
}

TEST(InputScript, MalformedLinesNameTheirLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0 down 1 2\nsoon up\n", "line 2"},
        {"0.5 jump\n", "line 1"},
        {"# ok\n0.5 down 1\n", "line 2"},
        {"0.5 down 1 2 3\n", "line 1"},
        {"0.5 down x 2\n", "line 1"},
        {"0.5 up 3\n", "line 1"},
        {"\n\n0.5 key\n", "line 3"},
        {"0.5\n", "line 1"},
        {"1.5x down 1 2\n", "line 1"},
        // Numbers that are not finite would leave the hero at NaN or hold back every later line.
        {"0 down 1 2\nnan up\n", "line 2"},
        {"inf down 1 2\n", "line 1"},
        {"1e400 down 1 2\n", "line 1"},
        {"0 down 1 2\n0.5 move nan 2\n", "line 2"},
        {"0.5 move 1 -inf\n", "line 1"},
        {"0.5 move 1e39 2\n", "line 1"},
        // Times that go back would play the lines out of the order they are written in.
        {"0 down 1 2\n0.5 move 3 4\n# back\n0.25 up\n", "line 4: time 0.25 comes before 0.5"},
    };
    for (const auto& [text, line] : cases) {
        std::string error;
        EXPECT_EQ(ScriptInput::fromText(text, &error), nullptr) << text;
        EXPECT_NE(error.find(line), std::string::npos) << text << " -> " << error;
    }
}

TEST(InputScript, MissingFileOrADirectoryIsAnError) {
    for (const std::string& path : {std::string("/nonexistent/input.txt"), ::testing::TempDir()}) {
        std::string error;
        EXPECT_EQ(ScriptInput::fromFile(path, &error), nullptr) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(InputScript, UpIsWhereThePointerLastWas) {
    auto script = ScriptInput::fromText("0 down 1 2\n0.5 move 3 4\n1 up\n");
    ASSERT_TRUE(script);
    std::vector<InputEvent> events;
    script->poll(0.4999995, events);  // within the slack of 0.5
    ASSERT_EQ(events.size(), 2u);
    script->poll(10, events);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, InputEvent::Kind::Up);
    EXPECT_EQ(events[2].pos, glm::vec2(3, 4));
    script->poll(20, events);
    EXPECT_EQ(events.size(), 3u);
}

}  // namespace
