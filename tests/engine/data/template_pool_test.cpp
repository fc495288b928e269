// Pooled copies of a template: a copy the scene deletes goes back to its pool and comes out
// again exactly as a fresh copy, with nothing that held the old one reaching it.
#include <gtest/gtest.h>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Math.h"
#include "engine/data/Content.h"
#include "engine/data/data_types.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace datatest;

namespace {

class TemplatePooling : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerTestTypes();
        ASSERT_TRUE(content.buildScene(world.scene, "main", errors))
            << ::testing::PrintToString(errors);
        coin = world.scene.find("hero")->get<dtHero>()->coinPrefab;
    }
    void gone(Object& o) {
        world.scene.destroy(o);
        world.scene.flushDestroyed();
    }

    World world;
    Content content{std::string(STACKRUN_SOURCE_DIR "/tests/engine/data/fixtures/basic")};
    std::vector<std::string> errors;
    Prefab coin;
};

TEST_F(TemplatePooling, ACopyTakenBackComesOutAsAFreshCopy) {
    const std::size_t objects = world.scene.objectCount();
    Object& a = coin.take(glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    // Everything a copy may go through while it is out.
    a.get<dtCoin>()->value = 99;
    a.setName("renamed");
    a.setLayer(7);
    a.node().child(0)->setLocalPosition({3, 3, 3});
    a.node().child(0)->object().setActive(false);
    a.add<Rigidbody>();
    const Handle<Object> oldObject(&a);
    const Handle<dtCoin> oldCoin(a.get<dtCoin>());
    const Handle<Object> oldModel(&a.node().child(0)->object());

    gone(a);
    EXPECT_FALSE(oldObject || oldCoin || oldModel) << "nothing reaches a copy once it is gone";
    EXPECT_EQ(world.scene.objectCount(), objects);
    EXPECT_EQ(coin.spare(), 1u);

    Object& b = coin.take(&world.scene.find("target")->node());
    EXPECT_EQ(&b, &a) << "the same memory, handed out again";
    EXPECT_FALSE(oldObject || oldCoin || oldModel) << "an old handle does not see the new copy";
    EXPECT_EQ(coin.spare(), 0u);
    EXPECT_EQ(b.name(), "coin");
    EXPECT_EQ(b.layer(), 3);
    EXPECT_EQ(b.parent(), world.scene.find("target"));
    EXPECT_EQ(b.components().size(), 1u) << "a component added while it was out went with it";
    Object& model = b.node().child(0)->object();
    EXPECT_TRUE(model.activeSelf());
    EXPECT_EQ(model.node().localPosition(), glm::vec3(0, 0.5f, 0));
    auto* c = b.get<dtCoin>();
    EXPECT_EQ(c->value, 1);
    EXPECT_TRUE(c->awoken) << "woken again, as a new copy";
    EXPECT_EQ(c->model.get(), &model);
    EXPECT_EQ(c->modelTarget.get(), model.get<dtTarget>());
    EXPECT_EQ(c->sceneTarget.get(), world.scene.find("target")->get<dtTarget>());
    EXPECT_EQ(model.get<dtTarget>()->awakes, 1);
}

TEST_F(TemplatePooling, CopiesGoBackWithTheirParentAndChangedOnesAreDeleted) {
    Object& holder = world.scene.create("holder");
    coin.take(&holder.node());
    coin.take(&holder.node());
    gone(holder);
    EXPECT_EQ(coin.spare(), 2u) << "copies under a deleted parent go back too";

    Object& grown = coin.take();
    world.scene.create("extra", &grown.node());
    Object& shrunk = coin.take();
    gone(shrunk.node().child(0)->object());
    gone(grown);
    gone(shrunk);
    EXPECT_EQ(coin.spare(), 0u) << "a copy that gained or lost a child is deleted";
    EXPECT_EQ(coin.pooled(), 0u);
    EXPECT_EQ(world.scene.find("extra"), nullptr);
}

TEST_F(TemplatePooling, CopiesMadeAheadTakeNoIdentityAndDoNotWake) {
    // A slot freed now is the next one given out, with or without copies made in between:
    // objects made after a reserve get the identities they would have had without it.
    Object& probe = world.scene.create("probe");
    const Id freed = probe.id();
    world.scene.destroyImmediate(probe);
    coin.reserve(20);
    EXPECT_EQ(coin.spare(), 20u);
    EXPECT_EQ(world.scene.create("next").id().slot, freed.slot);
    Object& a = coin.take();
    EXPECT_TRUE(a.get<dtCoin>()->awoken);
    EXPECT_EQ(a.node().child(0)->object().get<dtTarget>()->awakes, 1);
    EXPECT_EQ(coin.spare(), 19u);
}

}  // namespace
