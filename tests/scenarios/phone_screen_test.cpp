// Every main level played by the bot on phone screens of 9:16, 9:19.5, 9:21 and 3:4: at sampled
// frames the hero and the lower part of its stack stay inside the safe area (the screen less small
// margins), the captions of the next gates stay on the screen and out from behind the stack, the
// count label stays off the hero's body (and on the screen, below the top panel, while the stack's
// top is), no storage container of pile mode hides the hero's body, the hero stands at least 8% of
// the screen's height past the finish line, no two texts on the screen cover each other, and each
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
#include "game/flow/levelManager.h"
#include "game/flow/playerManager.h"
#include "game/flow/uiManager.h"
#include "game/hero/banknot.h"
#include "game/hero/hero.h"
#include "game/track/arkaMain.h"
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
constexpr float kHeroHeight = 1.7f;         // the hero's model, feet to crown
constexpr float kHeroHalfWidth = 0.35f;     // its body, shoulder to shoulder
constexpr float kStackHalfWidth = 0.6f;     // a banknote, seen from behind
constexpr float kAtTheFinishShare = 0.08f;  // of the screen's height
constexpr int kLowerPart = 15;              // banknotes of the stack that stay in view
constexpr float kNextGatesFrom = 6.f;       // units ahead of the hero
constexpr float kNextGatesTo = 15.f;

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
// 9:16, 9:19.5, 9:21 and 3:4. The game plays the same on all (the bot steers in fractions of the
// width), so one run is checked on each at every sample.
constexpr glm::vec2 kScreens[] = {
    {1080.f, 1920.f}, {1080.f, 2340.f}, {1080.f, 2520.f}, {1536.f, 2048.f}};

// Twice the signed area: which side of the line a to b the point p lies on.
float side(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}
bool inQuad(const glm::vec2 (&q)[4], glm::vec2 p) {
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        const float d = side(q[i], q[(i + 1) % 4], p);
        pos = pos || d > 0.f;
        neg = neg || d < 0.f;
    }
    return !(pos && neg);
}

struct PhoneScreen : GameFixture {
    glm::vec2 screen = kScreens[0];
    engine::gfx::Font font;
    engine::gfx::TextLayout scratch;
    std::map<int, int> reports;  // per level
    std::map<std::string, float> outSince;
    int levelNo = 0;
    float now = 0.f;
    std::vector<arkaMain*> gates;
    std::size_t largestFramed = 0;  // the tallest stack the framing was checked with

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

    void fail(const hero& h, const std::string& what) {
        if (!report()) return;
        ADD_FAILURE() << fmt::format("{:.0f}x{:.0f} level {} {}: {} (hero x {:.2f}, stack {})",
                                     screen.x, screen.y, levelNo,
                                     h.myState == hero::State::move ? "run" : "finish", what,
                                     h.node().position().x, h.myBanknots.size());
    }

    void checkFraming(const hero& h) {
        largestFramed = std::max(largestFramed, h.myBanknots.size());
        const engine::gfx::CameraView v = engine::gfx::cameraViewOf(*world, screen);
        const Rect area = safeArea();
        const Rect countArea = belowPanel();
        const glm::mat4 pose = glm::inverse(v.view);
        const glm::vec3 right(pose[0]);
        auto at = [&](glm::vec3 p, bool& ahead) { return project(v, p, ahead); };
        auto point = [&](const std::string& what, glm::vec3 p) {
            bool ahead = false;
            const glm::vec2 s = at(p, ahead);
            if (staysOut(what, !ahead || !area.contains(s)))
                fail(h, fmt::format("{} at ({:.0f}, {:.0f}) outside the safe area {}", what, s.x,
                                    s.y, describe(area)));
        };
        const glm::vec3 feet = h.node().position();
        const glm::vec3 crown = feet + glm::vec3(0.f, kHeroHeight, 0.f);
        point("hero", feet);
        point("hero's crown", crown);
        bool ahead = false;
        const glm::vec2 f = at(feet, ahead), c = at(crown, ahead);
        const float halfW = glm::length(at(feet + right * kHeroHalfWidth, ahead) - f);
        const Rect body{{std::min(f.x, c.x) - halfW, std::min(f.y, c.y)},
                        {std::max(f.x, c.x) + halfW, std::max(f.y, c.y)}};
        if (h.myState != hero::State::move && std::abs(c.y - f.y) < kAtTheFinishShare * screen.y &&
            staysOut("hero size", true))
            fail(h, fmt::format("the hero is {:.1f}% of the screen's height past the finish line",
                                100.f * std::abs(c.y - f.y) / screen.y));

        // The stack: its lower part in view, and the column it makes as seen from the camera.
        std::vector<glm::vec3> column;
        for (std::size_t i = 0; i < h.myBanknots.size(); i += 8)
            if (const banknot* b = h.myBanknots[i].get()) column.push_back(b->node().position());
        if (!h.myBanknots.empty())
            if (const banknot* top = h.myBanknots.back().get())
                column.push_back(top->node().position());
        if (!h.myBanknots.empty()) {
            const std::size_t low = std::min<std::size_t>(h.myBanknots.size() - 1, kLowerPart);
            if (const banknot* b = h.myBanknots[low].get())
                point("stack's lower part", b->node().position());
        }

        // In pile mode the storage containers stand beside the main stack; none may stand
        // between the camera and the hero's body and hide it.
        const glm::vec3 eye(pose[3]);
        const glm::vec3 chest = feet + glm::vec3(0.f, 0.6f * kHeroHeight, 0.f);
        bool chestAhead = false;
        const glm::vec2 chestOnScreen = at(chest, chestAhead);
        for (std::size_t c = 0; c < h.banknotsContainers.size(); ++c) {
            const auto& stored = h.banknotsContainers[c].mySecondBanknots;
            const banknot* low = stored.empty() ? nullptr : stored.front().get();
            const banknot* high = stored.empty() ? nullptr : stored.back().get();
            if (!low || !high) continue;
            const glm::vec3 p0 = low->node().position(), p1 = high->node().position();
            const bool nearer = glm::length(p0 - eye) < glm::length(chest - eye);
            bool a0 = false, a1 = false;
            const glm::vec2 q[4] = {
                at(p0 - right * kStackHalfWidth, a0), at(p0 + right * kStackHalfWidth, a0),
                at(p1 + right * kStackHalfWidth, a1), at(p1 - right * kStackHalfWidth, a1)};
            const bool hides = nearer && a0 && a1 && chestAhead && inQuad(q, chestOnScreen);
            if (staysOut("storage " + std::to_string(c) + " on the hero", hides))
                fail(h, fmt::format("storage container {} ({} banknotes) hides the hero's body", c,
                                    stored.size()));
        }

        // The next gates' captions: on the screen, and not behind the stack.
        gates.clear();
        for (const engine::Object* root : world->scene.roots()) root->getAllInChildren(gates);
        for (const arkaMain* g : gates) {
            const engine::WorldText* cap = g->myText.get();
            if (!cap || !cap->object().activeInHierarchy()) continue;
            const glm::vec3 p = cap->node().position();
            const float dz = p.z - feet.z;
            if (dz < kNextGatesFrom || dz > kNextGatesTo || p.y < 0.f) continue;
            bool a = false;
            const glm::vec2 s = at(p, a);
            const std::string what = "gate " + pathOf(g->object());
            if (staysOut(what + " off", !a || !area.contains(s)))
                fail(h,
                     fmt::format("{} caption at ({:.0f}, {:.0f}) off the screen", what, s.x, s.y));
            bool hidden = false;
            for (std::size_t k = 1; k < column.size() && !hidden; ++k) {
                bool a0 = false, a1 = false;
                const glm::vec2 q[4] = {at(column[k - 1] - right * kStackHalfWidth, a0),
                                        at(column[k - 1] + right * kStackHalfWidth, a0),
                                        at(column[k] + right * kStackHalfWidth, a1),
                                        at(column[k] - right * kStackHalfWidth, a1)};
                hidden = a0 && a1 && inQuad(q, s);
            }
            if (staysOut(what + " hidden", hidden))
                fail(h, fmt::format("{} caption at ({:.0f}, {:.0f}) behind the stack", what, s.x,
                                    s.y));
        }

        if (const engine::WorldText* label = h.myCountText.get();
            label && label->object().activeInHierarchy()) {
            const Rect r = labelRect(v, *label);
            if (staysOut("count label on the hero", intersects(r, body)))
                fail(h, fmt::format("count label {} covers the hero's body {}", describe(r),
                                    describe(body)));
            // A label rising with a tall stack leaves through the top with it.
            const bool leaving = r.max.y > countArea.max.y - r.size().y;
            if (!leaving && staysOut("count label", !inside(r, countArea)))
                fail(h, fmt::format("count label {} outside {}", describe(r), describe(countArea)));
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
        for (const glm::vec2 sc : kScreens) {
            screen = sc;
            if (gm->myState == gameManager::State::play && framedState(h->myState) && rig &&
                !rig->inFps)
                checkFraming(*h);
            checkTexts();
        }
    }
    EXPECT_EQ(playerManager::Instance->mainLevel, levels)
        << "the bot plays every main level to a win";
    // The tallest stack carried on foot: grandTour's, near a thousand (the finish gates past a
    // range's line multiply the load on the way to the gun, in first person).
    EXPECT_GT(largestFramed, 950u) << "the framing was checked with the largest stacks";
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
        player.forcedX = run == 0 ? -4.f : 4.f;  // past the edge: the limits hold it there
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
    const float edge = levelManager::Instance->_gameplaySettingsSo->xMoveLimit;
    EXPECT_GT(widest[0], edge - 0.2f) << "the hero reached the left edge";
    EXPECT_GT(widest[1], edge - 0.2f) << "the hero reached the right edge";
}

}  // namespace
