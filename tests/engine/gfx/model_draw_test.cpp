// Models in headless pictures: the committed test arm (three bones, 2.3 tall, orange-red upper
// arm, blue forearm, yellow hand) and crate, skinned on the GPU from the animator's palette.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "GfxFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Gltf.h"
#include "engine/data/Material.h"
#include "engine/look/Outline.h"
#include "engine/look/Renderer.h"

using engine::Object;

namespace {

struct GfxModels : GfxFixture {
    std::map<std::string, std::shared_ptr<const engine::Model>>
        loaded;  // one per file, as content shares them
    std::shared_ptr<const engine::Model> model(const char* name) {
        auto& m = loaded[name];
        if (m) return m;
        std::string problem;
        m = engine::loadGltf(std::string(STACKRUN_SOURCE_DIR) + "/tests/data/models/" + name,
                             problem);
        EXPECT_TRUE(m) << problem;
        return m;
    }
    Object& place(const char* file, glm::vec3 at) {
        Object& o = world->scene.create(file);
        o.node().setLocalPosition(at);
        auto& r = o.add<engine::Renderer>();
        r.mesh.name = file;
        r.mesh.data = std::make_shared<engine::ModelFile>(model(file), file);
        return o;
    }
    // Pixels in [x0, x1) x [y0, y1) that differ from the background at the left edge of their row.
    int standingOut(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (glm::length(at(x, y) - at(1, y)) > 0.15f) ++n;
        return n;
    }
    // Keeps a picture to look at when STACKRUN_TEST_PICTURES names a folder.
    void keep(const char* name) const {
        if (const char* dir = std::getenv("STACKRUN_TEST_PICTURES"))
            engine::gfx::writePng(std::string(dir) + "/" + name, kSize, pixels);
    }
};

}  // namespace

TEST_F(GfxModels, ASkinnedModelStandsWhereItIsAndBendsWithItsClip) {
    camera({0.f, 1.2f, -5.f});
    Object& arm = place("arm.glb", {0.f, 0.f, 0.f});
    render();
    keep("arm-rest.png");
    // Upright: the arm stands in the middle columns, its forearm and hand above the centre row.
    const int upright = standingOut(40, 96, 68, 192);
    EXPECT_GT(upright, 100);
    EXPECT_EQ(standingOut(2, 0, 35, 192) + standingOut(73, 0, 108, 192), 0);
    const glm::vec3 forearm = atFraction(0.5f, 0.62f);
    EXPECT_GT(forearm.b, forearm.r + 0.2f) << "the forearm shows its vertex colour";

    // The raise turns the shoulder 60 degrees about x: the forearm leans towards the camera,
    // so it shows lower on the screen.
    auto ctrl = std::make_shared<engine::AnimatorController>();
    ctrl->states = {{"raise", "Raise", false, 1.f, 0.f, {}}};
    auto& anim = arm.add<engine::Animator>();
    anim.controller = ctrl;
    for (int i = 0; i < 30; ++i) world->frame(1.f / 30.f);
    ASSERT_EQ(anim.palette().size(), 3u);
    render();
    keep("arm-raised.png");
    EXPECT_LT(standingOut(40, 96, 68, 192), upright / 2) << "the arm no longer reaches as high";
    EXPECT_GT(standingOut(40, 0, 68, 96), 100);
}

TEST_F(GfxModels, PropsAreInstancedAndTakeMaterialsAndOutlines) {
    camera({0.f, 3.f, -8.f});
    for (int i = 0; i < 3; ++i) place("crate.glb", {-2.f + 2.f * static_cast<float>(i), 0.f, 0.f});
    render();
    keep("crates.png");
    const int calls = graphics->stats().drawCalls;
    // Three crates in one instanced draw: a fourth costs no further call.
    place("crate.glb", {0.f, 0.f, 3.f});
    render();
    EXPECT_EQ(graphics->stats().drawCalls, calls);
    int brown = 0;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x) brown += at(x, y).r > at(x, y).b + 0.2f ? 1 : 0;
    EXPECT_GT(brown, 200) << "vertex colours times the base colour";

    // A red material tints it, an outline draws around it.
    Object& red = place("crate.glb", {0.f, 2.5f, 0.f});
    auto m = std::make_shared<engine::Material>();
    m->color = {1.f, 0.f, 0.f, 1.f};
    red.get<engine::Renderer>()->material = m;
    auto& ol = red.add<engine::Outline>();
    ol.color = {0.f, 1.f, 0.f, 1.f};
    ol.width = 30.f;
    render();
    keep("crates-outlined.png");
    EXPECT_GT(count({0.f, 1.f, 0.f}, 0.3f), 30);
    EXPECT_GT(count({0.55f, 0.f, 0.f}, 0.25f), 100) << "red times the wood";
    EXPECT_EQ(graphics->stats().drawCalls, calls + 1)
        << "the tint rides in the instance, the hull is one more draw";
}
