// The screens: level label, tutorials, the start page's scale-in, the page buttons and the
// layout the player taps on.
#include "game/flow/uiManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/gfx/Graphics.h"
#include "engine/gfx/UiDraw.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "game/flow/gameManager.h"
#include "game/flow/playerManager.h"
#include "support/GameFixture.h"

namespace {

class SaveProbe : public engine::Component {
    ENGINE_COMPONENT(SaveProbe)
public:
    std::string path;
    std::string seenAtShow;
    // What the game reads as the save file (the disk gets it a moment later).
    void awake() override { seenAtShow = engine::storage().read(path).value_or(""); }
};

// 9:16 (and small), 9:19.5, 9:21 and 3:4.
constexpr glm::vec2 kPhones[] = {glm::vec2(1080, 1920), glm::vec2(720, 1280), glm::vec2(1170, 2532),
                                 glm::vec2(1080, 2520), glm::vec2(1536, 2048)};

struct ScreensTest : GameFixture {
    uiManager& ui() { return *uiManager::Instance; }
    engine::ui::Rect rect(const std::string& path) {
        return engine::ui::rectOf(*widgetAt(path), world->input.screenSize());
    }
};

TEST_F(ScreensTest, LabelAndRunTutorialFollowTheSavedCounter) {
    struct Case {
        int mainLevel;
        const char* label;
        bool tutorial;
    };
    for (const Case& c : {Case{0, "LEVEL 1", true}, Case{1, "LEVEL 2", true},
                          Case{2, "LEVEL 3", false}, Case{41, "LEVEL 42", false}}) {
        SCOPED_TRACE(c.label);
        writeSave(fmt::format(R"({{"mainLevel":{}}})", c.mainLevel));
        loadMain();
        EXPECT_EQ(ui()._upPanelUi->levelText->text, c.label);
        EXPECT_EQ(ui()._tutorPageUi->runTutorIsActive, c.tutorial);
        EXPECT_EQ(ui()._tutorPageUi->runTutorObj->activeSelf(), c.tutorial);
        EXPECT_FLOAT_EQ(ui()._upPanelUi->fillImage->fillAmount, 0.f);
        EXPECT_TRUE(ui().upPanelObj->activeSelf());
        for (auto* hidden : {ui().winPageObj.get(), ui().loosePageObj.get(), ui().sightObj.get(),
                             ui().chooseFinishObj.get()})
            EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
    }
}

TEST_F(ScreensTest, StartPageScalesInOverHalfASecond) {
    loadMain(0);
    engine::Object& page = *find("ui/startPage");
    frames(1);  // the chain starts the scaling with this frame's time
    EXPECT_TRUE(page.activeSelf());
    EXPECT_NEAR(page.node().localScale().x, 1.f / 30, 1e-5f);
    frames(14);  // 0.25 s
    EXPECT_NEAR(page.node().localScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(page.node().localScale().x, page.node().localScale().z);
    frames(15);  // 0.5 s
    EXPECT_NEAR(page.node().localScale().x, 1.f, 1e-4f);
    frames(2);
    EXPECT_EQ(page.node().localScale(), glm::vec3(1.f));
}

TEST_F(ScreensTest, StartTapHidesThePageAndTheTutorialAndWorksOnce) {
    loadMain();
    EXPECT_EQ(ui().OnPressStart.size(), 2u) << "the game manager and the hero";
    frames(30);
    tapStart();
    EXPECT_FALSE(ui().startPageObj->activeSelf());
    EXPECT_FALSE(ui()._tutorPageUi->runTutorIsActive);
    EXPECT_TRUE(ui().OnPressStart.empty());
}

TEST_F(ScreensTest, WinPageSavesTheAdvancedCounterBeforeItShows) {
    writeSave(R"({"mainLevel":4})");
    loadMain();
    // A component on the still inactive page wakes when the page is first shown.
    SaveProbe& probe = ui().winPageObj->add<SaveProbe>();
    probe.path = savePath();
    ui().ActivateWinPage();
    EXPECT_TRUE(ui().winPageObj->activeSelf());
    EXPECT_EQ(probe.seenAtShow,
              R"({"mainLevel":5,"money":0,"finishItemsOpen":0,"lastItemMoneySpend":0})");
    EXPECT_EQ(playerManager::Instance->mainLevel, 5);
}

// Players and tests rely on these: tap anywhere to start, one big button low on the end pages,
// the developer button in the top-left corner.
TEST_F(ScreensTest, LayoutHoldsOnPhonesOfEveryShape) {
    loadMain();
    seconds(0.6f);  // the start page has scaled in
    for (glm::vec2 screen : kPhones) {
        SCOPED_TRACE(screen.x);
        world->input.setScreenSize(screen);
        const auto start = rect("ui/startPage/startButton");
        EXPECT_EQ(start.min, glm::vec2(0.f));
        EXPECT_EQ(start.max, screen);
        for (const char* path : {"ui/winPage/continueButton", "ui/loosePage/restartButton"}) {
            const auto r = rect(path);
            EXPECT_NEAR(r.center().x, screen.x / 2, 0.5f) << path;
            EXPECT_NEAR(r.center().y, screen.y / 5, 0.5f) << path;
            EXPECT_GE(r.size().x, 0.6f * screen.x) << path;
        }
        const auto hidden = rect("devMenu/hiddenButton");
        EXPECT_EQ(hidden.min.x, 0.f);
        EXPECT_EQ(hidden.max.y, screen.y);
        EXPECT_GT(hidden.size().x, 0.f);
    }
}

// The start page's switches make one column under the level panel: the same width, one right
// edge, apart from each other, each one's icon and name inside it and clear of its check box.
TEST_F(ScreensTest, StartPageSwitchesLineUpClearOfTheirCheckBoxes) {
    using engine::ui::Rect;
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    auto inside = [](const Rect& r, const Rect& in) {
        return r.min.x >= in.min.x && r.max.x <= in.max.x && r.min.y >= in.min.y &&
               r.max.y <= in.max.y;
    };
    engine::gfx::Font font;
    ASSERT_TRUE(font.load(engine::gfx::Graphics::defaultFontPath()));
    engine::gfx::TextLayout scratch;
    loadMain();
    seconds(0.6f);  // the start page has scaled in
    const char* switches[] = {"ui/startPage/soundToggle", "ui/startPage/musicToggle",
                              "ui/startPage/analyticsToggle"};
    for (glm::vec2 screen : kPhones) {
        SCOPED_TRACE(screen.x);
        world->input.setScreenSize(screen);
        const Rect panel = engine::ui::rectOf(*widgetAt("ui/upPanel/backdrop"), screen);
        std::vector<Rect> rows;
        for (const char* path : switches) {
            SCOPED_TRACE(path);
            const auto* toggle = find(path)->get<engine::Toggle>();
            ASSERT_NE(toggle, nullptr);
            const Rect row = engine::ui::rectOf(*toggle, screen);
            EXPECT_TRUE(inside(row, Rect{{0.f, 0.f}, screen}));
            EXPECT_LT(row.max.y, panel.min.y) << "under the level panel";
            const Rect box = engine::gfx::toggleBoxOf(*toggle, screen);
            Rect icon{};
            for (const char* part : {"icon", "label"}) {
                const engine::Object* o = find(std::string(path) + "/" + part);
                ASSERT_NE(o, nullptr) << part;
                const Rect text =
                    engine::gfx::textRectOf(*o->get<engine::TextLabel>(), screen, font, scratch);
                EXPECT_TRUE(inside(text, row)) << part << " inside its switch";
                EXPECT_FALSE(overlap(text, box)) << part << " clear of the check box";
                if (std::string(part) == "icon")
                    icon = text;
                else
                    EXPECT_FALSE(overlap(text, icon)) << "the name clear of the icon";
            }
            if (!rows.empty()) {
                EXPECT_NEAR(row.size().x, rows.front().size().x, 0.5f) << "as wide as the first";
                EXPECT_NEAR(row.max.x, rows.front().max.x, 0.5f) << "one right edge";
                EXPECT_FALSE(overlap(row, rows.back())) << "apart from the one above";
            }
            rows.push_back(row);
        }
    }
}

// A pile level played first shows everything the start page can: the level label, the three
// switches, "TAP TO PLAY", the run's hints and the hand's "BROKE" under them. No two of these
// texts cover each other on any phone.
TEST_F(ScreensTest, StartPageTextsOfAPileLevelStayApartOnEveryPhone) {
    engine::gfx::Font font;
    ASSERT_TRUE(font.load(engine::gfx::Graphics::defaultFontPath()));
    engine::gfx::TextLayout scratch;
    loadMain(0);
    replaceMainLevel(0, level("finishPile"));
    frames(1);
    seconds(0.6f);  // the start page has scaled in
    ASSERT_TRUE(ui()._tutorPageUi->runTutorObj->activeInHierarchy()) << "the hints show";
    ASSERT_TRUE(find("ui/handStatus")->activeInHierarchy()) << "a pile level shows the hand";
    struct Shown {
        std::string path;
        engine::ui::Rect rect;
    };
    for (glm::vec2 screen : kPhones) {
        SCOPED_TRACE(screen.x);
        std::vector<Shown> shown;
        std::vector<engine::TextLabel*> labels;
        find("ui")->getAllInChildren<engine::TextLabel>(labels);
        for (const engine::TextLabel* t : labels) {
            if (!t->object().activeInHierarchy() || !t->enabled()) continue;
            const engine::ui::Rect r = engine::gfx::textRectOf(*t, screen, font, scratch);
            if (r.size().x > 0.f && r.size().y > 0.f) shown.push_back({t->object().name(), r});
        }
        EXPECT_GE(shown.size(), 10u) << "the page's texts are all there";
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const engine::ui::Rect &a = shown[i].rect, &b = shown[j].rect;
                EXPECT_FALSE(a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y &&
                             b.min.y < a.max.y)
                    << shown[i].path << " covers " << shown[j].path;
            }
    }
}

TEST_F(ScreensTest, EndPageButtonsHaveOneButtonEach) {
    loadMain();
    for (const char* page : {"ui/winPage", "ui/loosePage"}) {
        std::vector<engine::Button*> buttons;
        find(page)->getAllInChildren<engine::Button>(buttons, true);
        EXPECT_EQ(buttons.size(), 1u) << page;
    }
}

TEST_F(ScreensTest, ChooserShowsOnRequest) {
    loadMain();
    ui().ActivateChooseFinish();
    EXPECT_TRUE(ui().chooseFinishObj->activeSelf());
}

}  // namespace
