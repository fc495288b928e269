// Every main level played by the bot on phone screens of 9:16 and 9:21: at sampled frames the hero
// and the top of its stack stay inside the safe area (the screen less small margins), its count
// label inside it and below the top panel, no two texts on the screen cover each other, and each
// finale, from the finish line to the win page, is over within ten seconds.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/gfx/Graphics.h"
#include "engine/gfx/UiDraw.h"
#include "engine/look/WorldText.h"
#include "engine/ui/Widgets.h"
#include "game/camera/camParent.h"
#include "game/flow/bot.h"
#include "game/flow/gameManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"
#include "support/GameFixture.h"

namespace {

using engine::ui::Rect;

constexpr float kSideMargin = 0.04f;    // of the width
constexpr float kEndMargin = 0.04f;     // of the height, at the top (a notch) and the bottom
constexpr float kLongestFinale = 10.f;  // seconds
constexpr int kSampleEvery = 6;         // frames
constexpr int kReportsPerLevel = 3;
// The rig's zoom closes its gap at a rate of 2 a second (a time constant of half a second), so a
// stack that triples at a gate may reach past the frame until the camera has pulled back, three
// time constants later; only what stays out longer counts.
constexpr float kCatchUp = 1.5f;

bool intersects(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
bool empty(const Rect& r) {
    return r.size().x <= 0.f || r.size().y <= 0.f;
}
bool inside(const Rect& r, const Rect& area) {
    return r.min.x >= area.min.x && r.max.x <= area.max.x && r.min.y >= area.min.y &&
           r.max.y <= area.max.y;
}
std::string describe(const Rect& r) {
    return fmt::format("[{:.0f},{:.0f} .. {:.0f},{:.0f}]", r.min.x, r.min.y, r.max.x, r.max.y);
}

// Visible text labels in drawing order, with the rectangles their text covers.
struct ShownText {
    std::string path;
    Rect rect;
};

std::string pathOf(const engine::Object& o) {
    std::string p = o.name();
    for (const engine::Node* n = o.node().parent(); n; n = n->parent())
        p = n->object().name() + "/" + p;
    return p;
}

void gatherTexts(const engine::Object& o, glm::vec2 screen, engine::gfx::Font& font,
                 engine::gfx::TextLayout& scratch, std::vector<ShownText>& out) {
    if (!o.activeSelf()) return;
    if (const auto* t = o.get<engine::TextLabel>(); t && t->enabled()) {
        const Rect r = engine::gfx::textRectOf(*t, screen, font, scratch);
        if (!empty(r)) out.push_back({pathOf(o), r});
    }
    for (const engine::Node* c : o.node().children())
        gatherTexts(c->object(), screen, font, scratch, out);
}

bool framedState(hero::State s) {
    return s == hero::State::move || s == hero::State::finishMove || s == hero::State::finish;
}
// 9:16 and 9:21. The game plays the same on both (the bot steers in fractions of the width), so one
// run is checked on both at every sample.
constexpr glm::vec2 kScreens[] = {{1080.f, 1920.f}, {1080.f, 2520.f}};

struct PhoneScreen : GameFixture {
    glm::vec2 screen = kScreens[0];
    engine::gfx::Font font;
    engine::gfx::TextLayout scratch;
    std::map<int, int> reports;  // per level
    std::map<std::string, float> outSince;
    int levelNo = 0;
    float now = 0.f;

    void SetUp() override { ASSERT_TRUE(font.load(engine::gfx::Graphics::defaultFontPath())); }

    bool report() { return reports[levelNo]++ < kReportsPerLevel; }
    // True when `what` has been outside for longer than the camera takes to catch up.
    bool staysOut(const std::string& what, bool out) {
        if (!out) {
            outSince.erase(what + std::to_string(static_cast<int>(screen.y)));
            return false;
        }
        const float since =
            outSince.emplace(what + std::to_string(static_cast<int>(screen.y)), now).first->second;
        return now - since > kCatchUp;
    }

    glm::vec2 project(const engine::gfx::CameraView& v, glm::vec3 p, bool& ahead) const {
        const glm::vec4 c = v.viewProjection * glm::vec4(p, 1.f);
        ahead = c.w > 0.f;
        const glm::vec2 ndc = glm::vec2(c) / std::max(c.w, 1e-4f);
        return (ndc * 0.5f + 0.5f) * screen;
    }

    // Corners of a camera-facing world label on the screen.
    Rect labelRect(const engine::gfx::CameraView& v, const engine::WorldText& t) {
        font.layout(t.text, 100.f, 0.f, scratch);
        const float k = t.fontSize / std::max(scratch.lineHeight, 1.f);
        const glm::vec2 half(scratch.width() * k * 0.5f, scratch.height() * k * 0.5f);
        const glm::mat4 pose = glm::inverse(v.view);
        const glm::vec3 right(pose[0]), up(pose[1]);
        const glm::vec3 at = t.node().position();
        Rect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (float sx : {-1.f, 1.f})
            for (float sy : {-1.f, 1.f}) {
                bool ahead = false;
                const glm::vec2 s =
                    project(v, at + right * (half.x * sx) + up * (half.y * sy), ahead);
                r.min = glm::min(r.min, s);
                r.max = glm::max(r.max, s);
            }
        return r;
    }

    Rect safeArea() const {
        return {{screen.x * kSideMargin, screen.y * kEndMargin},
                {screen.x * (1.f - kSideMargin), screen.y * (1.f - kEndMargin)}};
    }
    // The count is read below the lowest text or bar of the top panel.
    Rect belowPanel() const {
        Rect area = safeArea();
        if (const engine::Object* panel = uiManager::Instance->upPanelObj.get();
            panel && panel->activeInHierarchy())
            for (const engine::Node* c : panel->node().children())
                if (const auto* w = c->object().get<engine::Widget>();
                    w && c->object().activeSelf())
                    area.max.y = std::min(area.max.y, engine::ui::rectOf(*w, screen).min.y);
        return area;
    }

    void checkFraming(const hero& h) {
        const engine::gfx::CameraView v = engine::gfx::cameraViewOf(*world, screen);
        const Rect area = safeArea();
        const Rect countArea = belowPanel();
        auto point = [&](const char* what, glm::vec3 p) {
            bool ahead = false;
            const glm::vec2 s = project(v, p, ahead);
            if (staysOut(what, !ahead || !area.contains(s)) && report())
                ADD_FAILURE() << fmt::format("{:.0f}x{:.0f} ", screen.x, screen.y)
                              << fmt::format(
                                     "level {} {}: {} at ({:.0f}, {:.0f}) outside the safe area {} "
                                     "(hero x {:.2f}, "
                                     "stack {})",
                                     levelNo,
                                     hero::State(h.myState) == hero::State::move ? "run" : "finish",
                                     what, s.x, s.y, describe(area), h.node().position().x,
                                     h.myBanknots.size());
        };
        point("hero", h.node().position());
        if (!h.myBanknots.empty())
            if (const banknot* top = h.myBanknots.back().get())
                point("stack top", top->node().position());
        if (const engine::WorldText* label = h.myCountText.get();
            label && label->object().activeInHierarchy()) {
            const Rect r = labelRect(v, *label);
            if (staysOut("count label", !inside(r, countArea)) && report())
                ADD_FAILURE() << fmt::format("{:.0f}x{:.0f} ", screen.x, screen.y)
                              << fmt::format("level {}: count label {} outside {} (hero x {:.2f})",
                                             levelNo, describe(r), describe(countArea),
                                             h.node().position().x);
        }
    }

    void checkTexts() {
        std::vector<ShownText> shown;
        for (const engine::Object* root : world->scene.roots())
            gatherTexts(*root, screen, font, scratch, shown);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (intersects(shown[i].rect, shown[j].rect) && report())
                    ADD_FAILURE() << fmt::format("{:.0f}x{:.0f} ", screen.x, screen.y)
                                  << fmt::format("level {}: {} {} covers {} {}", levelNo,
                                                 shown[i].path, describe(shown[i].rect),
                                                 shown[j].path, describe(shown[j].rect));
    }
};

TEST_F(PhoneScreen, EveryMainLevelKeepsTheHeroFramedTheTextsApartAndTheFinaleShort) {
    loadMain(0);
    engine::Object& player = world->scene.create("bot");
    player.setDontDestroyOnLoad(true);
    player.add<bot>();
    frames(1);
    const int levels = static_cast<int>(progression()->allLevelsMain.size());
    ASSERT_GT(levels, 0);

    std::map<int, float> finale;  // level -> seconds from the finish line to the win page
    int loadSeen = -1;
    float finaleStart = -1.f;
    bool finaleDone = false;
    const int maxFrames = levels * 90 * 60;
    for (int f = 0; f < maxFrames && playerManager::Instance->mainLevel < levels; ++f) {
        frames(1);
        if (world->scene.loadCount() != loadSeen) {
            loadSeen = world->scene.loadCount();
            finaleStart = -1.f;
            finaleDone = false;
        }
        const gameManager* gm = gameManager::Instance.get();
        const hero* h = gm ? gm->_hero.get() : nullptr;
        if (!h) continue;
        now = static_cast<float>(f) * kFrame;
        if (gm->myState == gameManager::State::play) {
            levelNo = playerManager::Instance->mainLevel + 1;
            if (finaleStart < 0.f && h->atTheFinish()) finaleStart = now;
        }
        if (!finaleDone && finaleStart >= 0.f && gm->myState == gameManager::State::win &&
            uiManager::Instance->winPageObj->activeInHierarchy()) {
            finaleDone = true;
            finale[levelNo] = now - finaleStart;
        }
        if (f % kSampleEvery) continue;
        const camParent* rig = gm->_camParent.get();
        if (gm->myState == gameManager::State::play && framedState(h->myState) && rig &&
            !rig->inFps)
            checkFraming(*h);
        checkTexts();
    }
    EXPECT_EQ(playerManager::Instance->mainLevel, levels)
        << "the bot plays every main level to a win";
    std::string table;
    for (const auto& [lvl, s] : finale) {
        table += fmt::format("level {}: finale {:.1f} s\n", lvl, s);
        EXPECT_LE(s, kLongestFinale) << "level " << lvl;
    }
    std::printf("%s", table.c_str());
    EXPECT_EQ(static_cast<int>(finale.size()), levels) << table;
}

// The bot keeps to one edge of a plain track, where a camera that does not follow would lose the
// hero: the left edge on the first run, the right edge once the level has been loaded again.
TEST_F(PhoneScreen, TheHeroHeldAtEitherEdgeOfTheTrackStaysFramed) {
    loadMain(0);
    playDebugLevel(level("straight"));  // nothing on the track to cut the stack at the edge
    engine::Object& o = world->scene.create("bot");
    o.setDontDestroyOnLoad(true);
    bot& player = o.add<bot>();
    player.forceLane = true;
    levelNo = 1;
    const int firstLoad = world->scene.loadCount();
    float widest[2] = {0.f, 0.f};
    for (int f = 0; f < 30 * 60 && world->scene.loadCount() < firstLoad + 2; ++f) {
        const int run = world->scene.loadCount() - firstLoad;
        player.forcedX = run == 0 ? -3.5f : 3.5f;
        frames(1);
        now = static_cast<float>(f) * kFrame;
        const gameManager* gm = gameManager::Instance.get();
        const hero* h = gm ? gm->_hero.get() : nullptr;
        if (!h || f % kSampleEvery || gm->myState != gameManager::State::play ||
            h->myState != hero::State::move)
            continue;
        for (const glm::vec2 s : kScreens) {
            screen = s;
            checkFraming(*h);
        }
        widest[run] = std::max(widest[run], std::abs(h->node().position().x));
    }
    EXPECT_GT(widest[0], 3.f) << "the hero reached the left edge";
    EXPECT_GT(widest[1], 3.f) << "the hero reached the right edge";
}

}  // namespace
