#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60;

struct UiTest : ::testing::Test {
    World world;
    Object& canvasObj = world.scene.create("canvas");
    Canvas& canvas = canvasObj.add<Canvas>();

    template <class T>
    T& widget(const std::string& name, Node* parent = nullptr) {
        Object& o = world.scene.create(name, parent ? parent : &canvasObj.node());
        return o.add<T>();
    }
    static void stretch(Widget& w) {
        w.anchorMin = {0, 0};
        w.anchorMax = {1, 1};
        w.sizeDelta = {0, 0};
    }
    void tap(glm::vec2 down, glm::vec2 up) {
        world.input.press(down);
        world.frame(kDt);
        world.input.move(up);
        world.input.release();
        world.frame(kDt);
    }
    void tap(glm::vec2 at) { tap(at, at); }
};

void expectRect(const ui::Rect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_FLOAT_EQ(r.min.x, min.x);
    EXPECT_FLOAT_EQ(r.min.y, min.y);
    EXPECT_FLOAT_EQ(r.max.x, max.x);
    EXPECT_FLOAT_EQ(r.max.y, max.y);
}

TEST_F(UiTest, LayoutScalesWithTheScreen) {
    // Centred 200x100 box moved 100 right and 50 up; a top bar stretched across, 150 tall,
    // inset 20 from the sides; a label at the bar's right end.
    auto& box = widget<Image>("box");
    box.sizeDelta = {200, 100};
    box.anchoredPosition = {100, 50};
    auto& bar = widget<Widget>("bar");
    bar.anchorMin = {0, 1};
    bar.anchorMax = {1, 1};
    bar.pivot = {0.5f, 1};
    bar.sizeDelta = {-40, 150};
    auto& label = widget<TextLabel>("label", &bar.node());
    label.anchorMin = label.anchorMax = {1, 0.5f};
    label.pivot = {1, 0.5f};
    label.sizeDelta = {300, 100};

    for (float s : {1.f, 0.5f}) {
        SCOPED_TRACE(s);
        const glm::vec2 screen = Screen::kReference * s;
        expectRect(ui::rectOf(canvas, screen), {0, 0}, screen);
        expectRect(ui::rectOf(box, screen), glm::vec2(540 - 100 + 100, 960 - 50 + 50) * s,
                   glm::vec2(540 + 100 + 100, 960 + 50 + 50) * s);
        expectRect(ui::rectOf(bar, screen), glm::vec2(20, 1920 - 150) * s,
                   glm::vec2(1060, 1920) * s);
        expectRect(ui::rectOf(label, screen), glm::vec2(760, 1920 - 125) * s,
                   glm::vec2(1060, 1920 - 25) * s);
        EXPECT_EQ(Canvas::sizeFor(screen), Screen::kReference);
    }
}

TEST_F(UiTest, WiderScreenKeepsTheReferenceVisible) {
    // 1080x1080: the height decides (0.5625); the canvas is 1920 x 1920 reference pixels.
    const glm::vec2 screen{1080, 1080};
    EXPECT_FLOAT_EQ(Canvas::scaleFactor(screen), 0.5625f);
    EXPECT_EQ(Canvas::sizeFor(screen), glm::vec2(1920, 1920));
    auto& corner = widget<Image>("corner");
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 0};
    corner.sizeDelta = {160, 160};
    expectRect(ui::rectOf(corner, screen), {1080 - 90, 0}, {1080, 90});
}

TEST_F(UiTest, ScaleShrinksAboutThePivotWithChildren) {
    auto& page = widget<Widget>("page");
    stretch(page);
    auto& child = widget<Image>("child", &page.node());
    child.sizeDelta = {200, 200};
    page.node().setLocalScale(glm::vec3(0.5f));
    expectRect(ui::rectOf(page), {270, 480}, {810, 1440});
    expectRect(ui::rectOf(child), {490, 910}, {590, 1010});
    page.node().setLocalScale(glm::vec3(0.f));
    EXPECT_EQ(ui::rectOf(page).size(), glm::vec2(0));
}

TEST_F(UiTest, LocalPositionOffsetsFromTheParentCentre) {
    // The developer hand: local position in canvas units from the canvas centre.
    auto& hand = widget<Image>("hand");
    hand.sizeDelta = {0, 0};
    hand.node().setLocalPosition({-270, 480, 0});
    world.input.setScreenSize({540, 960});
    const ui::Rect r = ui::rectOf(hand);
    EXPECT_EQ(r.min, glm::vec2(135, 720));
}

TEST_F(UiTest, FullScreenButtonTakesATapAnywhere) {
    auto& button = widget<Button>("button");
    stretch(button);
    int clicks = 0;
    button.onClickListeners.push_back([&clicks] { ++clicks; });
    for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(1080, 1920)}) {
        world.input.setScreenSize(screen);
        for (glm::vec2 at :
             {glm::vec2(0, 0), screen * 0.5f, screen - 1.f, glm::vec2(3, screen.y - 2)})
            tap(at);
    }
    EXPECT_EQ(clicks, 8);
}

TEST_F(UiTest, TapWithinOneFrameClicks) {
    auto& button = widget<Button>("button");
    stretch(button);
    int clicks = 0;
    button.onClickListeners.push_back([&clicks] { ++clicks; });
    world.input.press({10, 10});
    world.input.release();
    world.frame(kDt);
    EXPECT_EQ(clicks, 0);
    world.frame(kDt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SlidingOffCancelsAndSlidingOntoDoesNotClick) {
    auto& a = widget<Button>("a");
    a.anchoredPosition = {-300, 0};
    auto& b = widget<Button>("b");
    b.anchoredPosition = {300, 0};
    std::vector<std::string> clicks;
    a.onClickListeners.push_back([&clicks] { clicks.push_back("a"); });
    b.onClickListeners.push_back([&clicks] { clicks.push_back("b"); });
    tap({240, 960}, {1000, 100});  // down in a, up on nothing
    tap({240, 960}, {840, 960});   // down in a, up in b
    tap({10, 10}, {240, 960});     // down on nothing, up in a
    EXPECT_TRUE(clicks.empty());
    tap({240, 960}, {280, 1000});  // moved but still inside
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});
}

TEST_F(UiTest, InactiveOrDisabledButtonsGetNothing) {
    auto& page = widget<Widget>("page");
    stretch(page);
    auto& button = widget<Button>("button", &page.node());
    stretch(button);
    int clicks = 0;
    button.onClickListeners.push_back([&clicks] { ++clicks; });
    page.object().setActive(false);
    tap({500, 500});
    button.setEnabled(false);
    page.object().setActive(true);
    tap({500, 500});
    button.setEnabled(true);
    tap({500, 500});
    EXPECT_EQ(clicks, 1);
    // Hidden between press and release: the tap is dropped.
    world.input.press({500, 500});
    world.frame(kDt);
    page.object().setActive(false);
    world.input.release();
    world.frame(kDt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TopmostButtonWins) {
    // Later siblings and children are drawn over earlier ones; a child over its parent.
    auto& back = widget<Button>("back");
    stretch(back);
    auto& panel = widget<Button>("panel");
    panel.sizeDelta = {600, 600};
    auto& inner = widget<Button>("inner", &panel.node());
    inner.sizeDelta = {100, 100};
    std::vector<std::string> clicks;
    for (auto [b, name] :
         {std::pair<Button*, const char*>{&back, "back"}, {&panel, "panel"}, {&inner, "inner"}})
        b->onClickListeners.push_back(
            [&clicks, name = std::string(name)] { clicks.push_back(name); });
    tap({540, 960});
    tap({540 + 200, 960});
    tap({10, 10});
    inner.object().setActive(false);
    tap({540, 960});
    EXPECT_EQ(clicks, (std::vector<std::string>{"inner", "panel", "back", "panel"}));
}

TEST_F(UiTest, ToggleFlipsAndTells) {
    auto& toggle = widget<Toggle>("toggle");
    std::vector<bool> told;
    toggle.onValueChangedListeners.push_back([&told](bool on) { told.push_back(on); });
    tap({540, 960});
    EXPECT_TRUE(toggle.isOn);
    tap({540, 960});
    EXPECT_FALSE(toggle.isOn);
    toggle.setIsOn(false);  // no change, no call
    toggle.setIsOn(true);
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

TEST_F(UiTest, AuthoredHooksRunAfterTheListeners) {
    registerEngineTypes();
    auto& anim = world.scene.create("figure").add<Animator>();
    auto& button = widget<Button>("button");
    button.onClick.calls.push_back(
        {Ref<Object>(&anim.object()), "Animator", "setAnimInt", OpArg(3), {}});
    button.onClickListeners.push_back([&anim] { anim.setInteger("animInt", 1); });
    auto& toggle = widget<Toggle>("toggle");
    toggle.anchoredPosition = {0, 400};
    toggle.onValueChanged.calls.push_back(
        {Ref<Object>(&anim.object()), "Animator", "setAnimInt", OpArg(7), {}});

    tap({540, 960});
    EXPECT_EQ(anim.getInteger("animInt"), 3);
    EXPECT_EQ(anim.setCount(), 2);
    tap({540, 1360});
    EXPECT_EQ(anim.getInteger("animInt"), 7);
    toggle.setIsOn(true);  // unchanged: the hook stays quiet
    EXPECT_EQ(anim.setCount(), 3);
}

TEST_F(UiTest, DestroyedWidgetsLeaveTheScreen) {
    auto& button = widget<Button>("button");
    stretch(button);
    EXPECT_EQ(world.screen.widgets().size(), 2u);
    world.input.press({5, 5});
    world.frame(kDt);
    world.scene.destroy(button.object());
    world.input.release();
    world.frame(kDt);  // the release reaches a screen whose pressed button is gone
    world.frame(kDt);
    EXPECT_EQ(world.screen.widgets().size(), 1u);
}

TEST_F(UiTest, ButtonMayDestroyItselfWhenClicked) {
    auto& button = widget<Button>("button");
    stretch(button);
    int clicks = 0;
    button.onClickListeners.push_back([&] {
        ++clicks;
        world.scene.destroyImmediate(button.object());
    });
    button.onClickListeners.push_back([&clicks] { ++clicks; });
    tap({5, 5});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(world.screen.widgets().size(), 1u);
}

}  // namespace
