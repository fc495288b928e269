// What the renderer draws, read back from headless pictures of worlds built in code.
#include "engine/gfx/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

#include "GfxFixture.h"
#include "engine/core/Random.h"
#include "engine/data/Material.h"
#include "engine/look/Outline.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"

using engine::Color;
using engine::Material;
using engine::MaterialRef;
using engine::Object;

namespace {

MaterialRef material(Color c, int queue = Material::kOpaqueQueue) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->renderQueue = queue;
    return m;
}

struct GfxDraw : GfxFixture {
    Object& box(const char* name, glm::vec3 at, MaterialRef m, glm::vec3 scale = glm::vec3(1.f)) {
        Object& o = world->scene.create(name);
        o.node().setLocalPosition(at);
        o.node().setLocalScale(scale);
        o.add<engine::Renderer>().material = std::move(m);
        return o;
    }
    bool reddish(glm::vec3 c) const { return c.r > 0.45f && c.g < 0.3f && c.b < 0.3f; }
};

}  // namespace

TEST_F(GfxDraw, ABoxAheadOfTheCameraShowsItsColourOnTheBackground) {
    camera();
    box("box", {0, 0, 0}, material({1, 0, 0}));
    render();
    EXPECT_TRUE(reddish(atFraction(0.5f, 0.5f)));
    // The background is the light horizon where the view looks level or down, turning to the
    // camera's clear colour overhead.
    const glm::vec3 bottom = atFraction(0.5f, 0.01f), top = atFraction(0.5f, 0.99f);
    EXPECT_FALSE(reddish(bottom));
    EXPECT_GT(bottom.r + bottom.g + bottom.b, top.r + top.g + top.b);
    EXPECT_GE(graphics->stats().drawCalls, 2);
}

TEST_F(GfxDraw, TheCamerasAuthoredHorizonAndSunLightTheScene) {
    engine::Camera& cam = camera();
    cam.horizonColor = Color{0.f, 0.8f, 0.f, 1.f};
    cam.clearColor = Color{0.f, 0.f, 0.8f, 1.f};
    cam.fogStart = 1000.f;
    box("box", {0, 0, 0}, material({1, 1, 1}));
    render();
    const glm::vec3 level = atFraction(0.5f, 0.01f), up = atFraction(0.5f, 0.99f);
    EXPECT_GT(level.g, 0.7f);
    EXPECT_LT(level.b, 0.1f);
    EXPECT_GT(up.b, up.g);
    const glm::vec3 white = atFraction(0.5f, 0.5f);
    cam.sunColor = Color{0.f, 0.f, 0.f, 1.f};
    cam.skyLight = Color{0.2f, 0.2f, 0.2f, 1.f};
    cam.groundLight = Color{0.2f, 0.2f, 0.2f, 1.f};
    render();
    const glm::vec3 dim = atFraction(0.5f, 0.5f);
    EXPECT_LT(dim.r + dim.g + dim.b, 0.7f * (white.r + white.g + white.b));
}

TEST_F(GfxDraw, PlusXIsTheRightOfTheScreenAndPlusYIsUp) {
    camera({0, 0, -8});
    box("right", {2, 0, 0}, material({1, 0, 0}), glm::vec3(0.5f));
    box("up", {0, 3, 0}, material({0, 0, 1}), glm::vec3(0.5f));
    render();
    int rightRed = 0, leftRed = 0, upBlue = 0, downBlue = 0;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x) {
            const glm::vec3 c = at(x, y);
            if (reddish(c)) (x > kSize.x / 2 ? rightRed : leftRed)++;
            if (c.b > 0.45f && c.r < 0.3f && c.g < 0.3f) (y > kSize.y / 2 ? upBlue : downBlue)++;
        }
    EXPECT_GT(rightRed, 20);
    EXPECT_EQ(leftRed, 0);
    EXPECT_GT(upBlue, 20);
    EXPECT_EQ(downBlue, 0);
}

TEST_F(GfxDraw, TransparentQueuesBlendOverOpaqueWhateverTheSceneOrder) {
    camera();
    // The see-through quad comes first in the scene but is drawn after the wall behind it.
    Object& glass = world->scene.create("glass");
    glass.node().setLocalScale({3, 3, 1});
    auto& r = glass.add<engine::Renderer>();
    r.mesh = "quad";
    r.material = material({1, 0, 0, 0.5f}, Material::kTransparentQueue);
    box("wall", {0, 0, 2}, material({0, 0, 1}), {6, 6, 0.2f});
    render();
    const glm::vec3 c = atFraction(0.5f, 0.5f);
    EXPECT_GT(c.r, 0.2f);
    EXPECT_GT(c.b, 0.1f);

    // Faded out to nothing, the quad leaves the wall as it was.
    r.ownMaterial()->color.a = 0.f;
    r.ownMaterial()->setInt("_SrcBlend", 1);
    r.ownMaterial()->setInt("_DstBlend", 10);
    r.ownMaterial()->enableKeyword("_ALPHAPREMULTIPLY_ON");
    render();
    const glm::vec3 wall = atFraction(0.5f, 0.5f);
    EXPECT_LT(wall.r, 0.05f);
    EXPECT_GT(wall.b, 0.3f);
}

TEST_F(GfxDraw, AThousandBanknotesInFiveColoursTakeAHandfulOfDrawCalls) {
    camera({0, 20, -30});
    const Color colours[] = {{0.3f, 0.8f, 0.3f},
                             {0.3f, 0.5f, 0.95f},
                             {0.8f, 0.3f, 0.8f},
                             {0.9f, 0.5f, 0.2f},
                             {0.9f, 0.2f, 0.2f}};
    MaterialRef mats[5];
    for (int i = 0; i < 5; ++i) mats[i] = material(colours[i]);
    for (int i = 0; i < 1000; ++i)
        box("note", {static_cast<float>(i % 10) - 5.f, static_cast<float>(i / 10) * 0.1f, 0.f},
            mats[i % 5], {1.f, 0.08f, 0.5f});
    render();
    EXPECT_EQ(graphics->stats().instances, 2000);  // in the shadow pass and in the colour pass
    // The background, then the notes once for the shadows and once in colour: the colour of a
    // note is per instance, so the currencies share a draw.
    EXPECT_LE(graphics->stats().drawCalls, 3);
}

TEST_F(GfxDraw, AnOutlineRingsTheObjectInItsColour) {
    camera();
    Object& o = box("item", {0, 0, 0}, material({1, 1, 1}));
    auto& outline = o.add<engine::Outline>();
    outline.color = {0, 1, 0};
    outline.width = 40.f;  // reference pixels: 4 here
    render();
    EXPECT_GT(count({0, 1, 0}, 0.1f), 60);
    outline.setEnabled(false);
    render();
    EXPECT_EQ(count({0, 1, 0}, 0.1f), 0);
}

TEST_F(GfxDraw, WorldTextAndSpritesShowInTheirColours) {
    camera();
    Object& label = world->scene.create("label");
    auto& text = label.add<engine::WorldText>();
    text.text = "88";
    text.color = {1, 1, 0};
    text.fontSize = 1.5f;
    render();
    EXPECT_GT(count({1, 1, 0}, 0.15f), 30);

    label.setActive(false);
    Object& glow = world->scene.create("glow");
    glow.add<engine::SpriteRenderer>().color = {0, 1, 1, 1};
    render();
    EXPECT_EQ(count({1, 1, 0}, 0.15f), 0);
    EXPECT_GT(count({0, 1, 1}, 0.1f), 100);
}

TEST_F(GfxDraw, ScreenWidgetsDrawInTheirRectanglesOnTopOfTheWorld) {
    camera();
    box("box", {0, 0, 0}, material({1, 0, 0}), glm::vec3(3.f));
    Object& canvas = world->scene.create("ui");
    canvas.add<engine::Canvas>();
    Object& bar = world->scene.create("bar", &canvas.node());
    auto& fill = bar.add<engine::FillImage>();
    fill.anchorMin = {0, 0.5f};
    fill.anchorMax = {1, 0.5f};
    fill.sizeDelta = {0, 200};
    fill.fillAmount = 0.5f;
    fill.color = {0, 1, 0};
    Object& corner = world->scene.create("corner", &canvas.node());
    auto& img = corner.add<engine::Image>();
    img.anchorMin = img.anchorMax = img.pivot = {0, 0};
    img.sizeDelta = {300, 300};
    img.color = {1, 0, 1};
    render();
    EXPECT_LT(glm::length(atFraction(0.25f, 0.5f) - glm::vec3(0, 1, 0)), 0.05f) << "filled half";
    EXPECT_TRUE(reddish(atFraction(0.75f, 0.5f))) << "the box shows through the empty half";
    EXPECT_LT(glm::length(at(10, 10) - glm::vec3(1, 0, 1)), 0.05f);
    EXPECT_GT(glm::length(at(40, 40) - glm::vec3(1, 0, 1)), 0.3f)
        << "300 reference pixels are 30 here";

    corner.setActive(false);
    Object& title = world->scene.create("title", &canvas.node());
    auto& label = title.add<engine::TextLabel>();
    label.anchorMin = label.anchorMax = {0.5f, 0.85f};
    label.sizeDelta = {1000, 300};
    label.text = "WIN";
    label.fontSize = 200;
    label.color = {1, 1, 1};
    render();
    EXPECT_GT(count({1, 1, 1}, 0.1f, 0, kSize.y * 3 / 4, kSize.x, kSize.y), 80);
    EXPECT_EQ(count({1, 1, 1}, 0.1f, 0, 0, kSize.x, kSize.y / 4), 0);
}

TEST_F(GfxDraw, ATurnedArrowTurnsWithItsNode) {
    camera();
    Object& canvas = world->scene.create("ui");
    canvas.add<engine::Canvas>();
    Object& arrow = world->scene.create("arrow", &canvas.node());
    auto& img = arrow.add<engine::Image>();
    img.sprite = "arrow";
    img.sizeDelta = {300, 600};
    img.color = {1, 1, 0};
    auto half = [&](bool right) {
        return right ? count({1, 1, 0}, 0.1f, kSize.x / 2 + 2, 0, kSize.x, kSize.y)
                     : count({1, 1, 0}, 0.1f, 0, 0, kSize.x / 2 - 2, kSize.y);
    };
    render();
    EXPECT_NEAR(half(true), half(false), 3) << "upright: as much left as right";
    arrow.node().setLocalEuler({0, 0, -90});  // a quarter turn clockwise: the head points right
    render();
    EXPECT_GT(half(true), half(false) * 3 / 2);
}

TEST_F(GfxDraw, ParticlesSprayWhileEmittingAndLeaveTheGameRandomAlone) {
    camera({0, 1, -6});
    Object& fx = world->scene.create("fx");
    auto& e = fx.add<engine::ParticleEmitter>();
    e.rate = 120.f;
    e.color = {1, 0.5f, 0};
    engine::Random::seed(7);
    const int expected = engine::Random::range(0, 1000000);
    engine::Random::seed(7);
    for (int i = 0; i < 30; ++i) {
        world->frame(1.f / 60);
        graphics->simulate(*world);
    }
    EXPECT_NEAR(static_cast<double>(graphics->particles().particles().size()), 60.0, 2.0);
    EXPECT_EQ(engine::Random::range(0, 1000000), expected);
    render();
    EXPECT_GT(count({1, 0.5f, 0}, 0.35f), 3);

    e.stop();
    for (int i = 0; i < 150; ++i) {
        world->frame(1.f / 60);
        graphics->simulate(*world);
    }
    EXPECT_TRUE(graphics->particles().particles().empty());
}

TEST_F(GfxDraw, TheWalkFindsDrawablesByTagInSceneOrderAndSkipsHiddenOnes) {
    camera();
    Object& outlined = world->scene.create("outlined");
    auto& ol = outlined.add<engine::Outline>();
    Object& inner = world->scene.create("inner", &outlined.node());
    inner.node().setLocalPosition({1, 2, 3});
    auto& shown = inner.add<engine::Renderer>();
    box("off", {0, 0, 0}, material({1, 0, 0})).get<engine::Renderer>()->setEnabled(false);
    Object& hidden = world->scene.create("hidden");
    hidden.setActive(false);
    world->scene.create("child", &hidden.node()).add<engine::Renderer>();
    Object& canvas = world->scene.create("canvas");
    canvas.add<engine::Canvas>();
    Object& buttonObject = world->scene.create("button", &canvas.node());
    auto& button = buttonObject.add<engine::Button>();  // a widget, but not one of the drawn kinds
    auto& label = world->scene.create("label", &buttonObject.node()).add<engine::TextLabel>();

    graphics->buildDrawLists(*world, kSize);
    const auto& list = graphics->drawables();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].component, &shown);
    EXPECT_EQ(list[0].tag, engine::DrawTag::Mesh);
    EXPECT_EQ(list[0].outline, &ol);
    EXPECT_EQ(glm::vec3(list[0].world[3]), glm::vec3(1, 2, 3));
    EXPECT_EQ(list[1].tag, engine::DrawTag::Canvas);
    EXPECT_EQ(list[2].component, &button);
    EXPECT_EQ(list[2].tag, engine::DrawTag::Widget);
    EXPECT_EQ(list[3].component, &label);
    EXPECT_EQ(list[3].tag, engine::DrawTag::TextLabel);

    // An outline switched off stops outlining what is under it.
    ol.setEnabled(false);
    graphics->buildDrawLists(*world, kSize);
    EXPECT_EQ(graphics->drawables()[0].outline, nullptr);

    // The walk reads the kept world matrices: a parent moved since the last walk moves them.
    outlined.node().setLocalPosition({10, 0, 0});
    graphics->buildDrawLists(*world, kSize);
    EXPECT_EQ(glm::vec3(graphics->drawables()[0].world[3]), glm::vec3(11, 2, 3));
}

TEST_F(GfxDraw, AMaterialReadOnceIsReadAgainAfterItChanges) {
    camera();
    MaterialRef m = material({1, 1, 1});
    box("box", {0, 0, 0}, m, {3, 3, 1});
    render();
    const glm::vec3 plain = atFraction(0.5f, 0.5f);
    m->texture = "checker";
    m->changed();
    render();
    const glm::vec3 a = atFraction(0.45f, 0.5f), b = atFraction(0.55f, 0.5f);
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(plain.r - a.r) + std::abs(plain.r - b.r), 0.2f);
}
