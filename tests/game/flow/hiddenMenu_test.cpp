// The developer menu: its hidden button, the level choice, the hand picture, and living on
// across scene reloads (with the capture key's component).
#include "game/flow/hiddenMenu.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/flow/ScreenshoterInput.h"
#include "game/flow/gameManager.h"
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "support/GameFixture.h"

namespace {

struct DevMenuTest : GameFixture {
    hiddenMenu& menu() { return *hiddenMenu::Instance; }
    void SetUp() override { loadMain(); }
    void open() { tap(widgetCenter("devMenu/hiddenButton")); }
    void tapOn(const std::string& path) { tap(widgetCenter(path)); }
    std::string label() { return uiManager::Instance->_upPanelUi->levelText->text; }
};

TEST_F(DevMenuTest, HiddenButtonOpensThePanelAboveTheStartPage) {
    open();
    EXPECT_TRUE(menu().hiddenPanel->activeSelf());
    EXPECT_EQ(gameManager::Instance->myState, gameManager::State::wait)
        << "the start page did not take the tap";
}

TEST_F(DevMenuTest, LevelChoiceIsBoundedByTheMainList) {
    open();
    tapOn("devMenu/panel/levelToggle");
    EXPECT_TRUE(menu().chooseLevel);
    EXPECT_TRUE(menu().levelChooseObj->activeSelf());
    EXPECT_EQ(menu().levelText->text, "1");
    tapOn("devMenu/panel/levelChoose/down");
    EXPECT_EQ(menu().curLevel, 1);
    const int count = static_cast<int>(menu()._levelProgressionSo->allLevelsMain.size());
    for (int i = 0; i < count + 2; ++i) tapOn("devMenu/panel/levelChoose/up");
    EXPECT_EQ(menu().curLevel, count);
    EXPECT_EQ(menu().levelText->text, fmt::format("{}", count));
    tapOn("devMenu/panel/levelChoose/down");
    EXPECT_EQ(menu().curLevel, count - 1);
    tapOn("devMenu/panel/levelToggle");
    EXPECT_FALSE(menu().chooseLevel);
    EXPECT_FALSE(menu().levelChooseObj->activeSelf());
}

TEST_F(DevMenuTest, ConfirmingAChosenLevelSavesItAndReloadsIntoIt) {
    open();
    tapOn("devMenu/panel/levelToggle");
    tapOn("devMenu/panel/levelChoose/up");
    tapOn("devMenu/panel/levelChoose/up");
    tapOn("devMenu/panel/confirm");
    EXPECT_EQ(readSave(),
              R"({"mainLevel":2,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    EXPECT_FALSE(menu().hiddenPanel->activeSelf());
    frames(1);
    EXPECT_EQ(world->scene.loadCount(), 2);
    EXPECT_EQ(label(), "LEVEL 3");
    EXPECT_EQ(levelManager::Instance->curLevel, progression()->allLevelsMain.at(2).load());
}

TEST_F(DevMenuTest, ConfirmingWithoutTheLevelChoiceChangesNothing) {
    writeSave(R"({"mainLevel":1})");
    world->scene.requestLoad("main");
    frames(2);
    open();
    tapOn("devMenu/panel/levelChoose/up");  // hidden: the tap goes nowhere
    tapOn("devMenu/panel/confirm");
    frames(2);
    EXPECT_EQ(readSave(), R"({"mainLevel":1})");
    EXPECT_EQ(world->scene.loadCount(), 2);
}

TEST_F(DevMenuTest, HandFollowsTheFingerFromTheCanvasCentreAndGoesOnLift) {
    open();
    tapOn("devMenu/panel/handToggle");
    tapOn("devMenu/panel/confirm");
    ASSERT_TRUE(menu().useHand);
    press(kScreen * 0.5f);
    ASSERT_TRUE(menu().myHand);
    EXPECT_EQ(menu().myHand->node().localPosition(), glm::vec3(0.f));
    EXPECT_EQ(menu().myHand->node().localScale(), glm::vec3(1.f));
    move({1080.f, 1920.f});
    const glm::vec2 canvas = menu()._canvas->size();
    EXPECT_EQ(menu().myHand->node().localPosition(), glm::vec3(canvas.x / 2, canvas.y / 2, 0.f));
    release();
    EXPECT_FALSE(menu().myHand);
    EXPECT_FALSE(menu().pressed);
    // Switching the hand off again on confirm.
    open();
    tapOn("devMenu/panel/handToggle");
    tapOn("devMenu/panel/confirm");
    EXPECT_FALSE(menu().useHand);
    press(kScreen * 0.5f);
    EXPECT_FALSE(menu().myHand);
}

TEST_F(DevMenuTest, FirstMenuAndCaptureKeyOutliveReloadsAndCopiesRemoveThemselves) {
    hiddenMenu* first = &menu();
    ScreenshoterInput* shooter = ScreenshoterInput::Instance.get();
    first->curLevel = 3;
    first->useHand = true;
    for (int reload = 0; reload < 2; ++reload) {
        world->scene.requestLoad("main");
        frames(2);
    }
    EXPECT_EQ(hiddenMenu::Instance.get(), first);
    EXPECT_EQ(ScreenshoterInput::Instance.get(), shooter);
    EXPECT_EQ(first->curLevel, 3);
    EXPECT_TRUE(first->useHand);
    int menus = 0;
    for (engine::Object* r : world->scene.roots()) menus += r->get<hiddenMenu>() != nullptr;
    EXPECT_EQ(menus, 1);
    // The kept menu stays on top of the new screens.
    open();
    EXPECT_TRUE(first->hiddenPanel->activeSelf());
    EXPECT_EQ(gameManager::Instance->myState, gameManager::State::wait);
}

// Set through the panel, the level choice and the hand switch hold across the reload the
// confirm asks for: the next visit to the panel finds them as they were left.
TEST_F(DevMenuTest, ThePanelsSwitchesAndLevelHoldAcrossTheReload) {
    open();
    tapOn("devMenu/panel/levelToggle");
    tapOn("devMenu/panel/levelChoose/up");
    tapOn("devMenu/panel/levelChoose/up");
    tapOn("devMenu/panel/handToggle");
    tapOn("devMenu/panel/confirm");
    frames(2);
    ASSERT_EQ(world->scene.loadCount(), 2);
    open();
    EXPECT_TRUE(menu().handToggle->isOn);
    EXPECT_TRUE(menu().useHand);
    EXPECT_TRUE(menu().levelToggle->isOn);
    EXPECT_TRUE(menu().chooseLevel);
    EXPECT_TRUE(menu().levelChooseObj->activeSelf());
    EXPECT_EQ(menu().levelText->text, "3");
    tapOn("devMenu/panel/levelChoose/up");
    tapOn("devMenu/panel/confirm");
    frames(2);
    EXPECT_EQ(world->scene.loadCount(), 3);
    EXPECT_EQ(label(), "LEVEL 4");
}

// On a phone that is not the reference 1080 x 1920 the hand still meets the finger: screen
// pixels are scaled to the canvas, whose size follows the screen's shape.
TEST_F(DevMenuTest, TheHandMeetsTheFingerOnAnyScreen) {
    open();
    tapOn("devMenu/panel/handToggle");
    tapOn("devMenu/panel/confirm");
    const glm::vec2 screen{720.f, 1600.f};
    world->input.setScreenSize(screen);
    const glm::vec2 canvas = menu()._canvas->size();
    ASSERT_NE(canvas, screen);
    auto expectHandAt = [this](glm::vec2 want) {
        const glm::vec3 at = menu().myHand->node().localPosition();
        EXPECT_NEAR(at.x, want.x, 1e-2f);
        EXPECT_NEAR(at.y, want.y, 1e-2f);
    };
    press(screen * glm::vec2(0.75f, 0.2f));
    ASSERT_TRUE(menu().myHand);
    expectHandAt({0.25f * canvas.x, -0.3f * canvas.y});
    move(screen);
    expectHandAt(canvas * 0.5f);
    release();
}

TEST_F(DevMenuTest, CaptureKeyFiresItsHook) {
    ScreenshoterInput& shooter = *ScreenshoterInput::Instance;
    EXPECT_TRUE(shooter.keyDownEvent.empty());
    engine::HookCall call;
    call.target = find("devMenu");
    call.component = "hiddenMenu";
    call.op = "PressHiddenMenuButton";
    shooter.keyDownEvent.calls.push_back(call);
    key("X");
    EXPECT_FALSE(menu().hiddenPanel->activeSelf());
    key("C");
    EXPECT_TRUE(menu().hiddenPanel->activeSelf());
}

}  // namespace
