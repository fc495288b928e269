#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/IkSolver.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/look/Camera.h"
#include "engine/look/Outline.h"
#include "engine/look/ParticleEmitter.h"
#include "engine/look/Renderer.h"
#include "engine/look/WorldText.h"

using namespace engine;

namespace {

struct LookTest : ::testing::Test {
    World world;
    Object& obj = world.scene.create("thing");
    void SetUp() override { registerEngineTypes(); }
};

std::vector<std::string> fieldNames(const std::string& type) {
    std::vector<std::string> out;
    if (const TypeInfo* t = Types::find(type))
        for (const auto& f : t->fields) out.push_back(f.name);
    return out;
}

TEST_F(LookTest, LooksAndWidgetsAreRegisteredWithTheirAuthoredFields) {
    const std::vector<std::string> layout = {"anchorMin", "anchorMax", "pivot", "anchoredPosition",
                                             "sizeDelta"};
    auto withLayout = [&layout](std::vector<std::string> own) {
        own.insert(own.begin(), layout.begin(), layout.end());
        return own;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> types = {
        {"Renderer", {"mesh", "material"}},
        {"SpriteRenderer", {"color", "sprite"}},
        {"ParticleEmitter", {"emitting", "material", "rate", "color"}},
        {"WorldText", {"text", "color", "fontSize"}},
        {"Camera",
         {"fieldOfView", "nearClip", "farClip", "clearColor", "horizonColor", "sunColor",
          "sunDirection", "skyLight", "groundLight", "fogColor", "fogStart", "fogDensity"}},
        {"Outline", {"color", "width"}},
        {"IkSolver", {"effectors"}},
        {"Animator", {"controller"}},
        {"Canvas", {}},
        {"Widget", layout},
        {"TextLabel", withLayout({"text", "color", "fontSize", "alignment"})},
        {"Image", withLayout({"color", "sprite"})},
        {"FillImage", withLayout({"fillAmount", "color"})},
        {"Button", withLayout({"onClick"})},
        {"Toggle", withLayout({"isOn", "onValueChanged"})},
    };
    for (const auto& [type, fields] : types) {
        ASSERT_NE(Types::find(type), nullptr) << type;
        EXPECT_TRUE(Types::find(type)->isComponent) << type;
        EXPECT_EQ(fieldNames(type), fields) << type;
    }
    EXPECT_EQ(fieldNames("IkEffector"),
              (std::vector<std::string>{"name", "positionWeight", "rotationWeight", "joint",
                                        "target", "pole"}));
}

TEST_F(LookTest, RendererChangesOnlyItsOwnCopyOfASharedMaterial) {
    auto shared = std::make_shared<Material>();
    shared->name = "cash";
    auto& a = obj.add<Renderer>();
    auto& b = world.scene.create("other").add<Renderer>();
    a.material = b.material = shared;

    Material* own = a.ownMaterial();
    own->color = Color(1, 0, 0);
    own->setInt("_ZWrite", 0);
    EXPECT_EQ(a.ownMaterial(), own);  // one copy, made once
    EXPECT_EQ(own->name, "cash (Instance)");
    EXPECT_EQ(shared->color, Color::white());
    EXPECT_EQ(b.material, shared);

    a.setMaterial(shared);  // a new material is shared again until changed
    EXPECT_EQ(a.material, shared);
    EXPECT_NE(a.ownMaterial(), shared.get());

    auto& bare = world.scene.create("bare").add<Renderer>();
    ASSERT_NE(bare.ownMaterial(), nullptr);
}

TEST_F(LookTest, AnimatorKeepsIntegersByName) {
    auto& anim = obj.add<Animator>();
    EXPECT_EQ(anim.getInteger("animInt"), 0);
    anim.setInteger("animInt", 2);
    anim.setInteger("other", -1);
    anim.setInteger("animInt", 5);
    EXPECT_EQ(anim.getInteger("animInt"), 5);
    EXPECT_EQ(anim.getInteger("other"), -1);
    EXPECT_EQ(anim.lastParameter(), "animInt");
    EXPECT_EQ(anim.lastValue(), 5);
    EXPECT_EQ(anim.setCount(), 3);
    ASSERT_TRUE(invokeOp(anim, "setAnimInt", 4));
    EXPECT_EQ(anim.getInteger("animInt"), 4);
}

TEST_F(LookTest, IkWeightsByEffector) {
    auto& ik = obj.add<IkSolver>();
    ik.setPositionWeight("body", 0.5f);
    ik.setRotationWeight("leftHand", 0.25f);
    ik.setPositionWeight("leftHand", 1.f);
    EXPECT_EQ(ik.effectors.size(), 2u);
    EXPECT_FLOAT_EQ(ik.positionWeight("body"), 0.5f);
    EXPECT_FLOAT_EQ(ik.rotationWeight("body"), 0.f);
    EXPECT_FLOAT_EQ(ik.positionWeight("leftHand"), 1.f);
    EXPECT_FLOAT_EQ(ik.rotationWeight("leftHand"), 0.25f);
    EXPECT_FLOAT_EQ(ik.positionWeight("rightFoot"), 0.f);
    EXPECT_EQ(ik.find("rightFoot"), nullptr);
}

TEST_F(LookTest, ParticlesPlayAndStopFromHooks) {
    auto& p = obj.add<ParticleEmitter>();
    EXPECT_TRUE(p.isEmitting());
    ASSERT_TRUE(invokeOp(p, "stop"));
    EXPECT_FALSE(p.isEmitting());
    ASSERT_TRUE(invokeOp(p, "play"));
    EXPECT_TRUE(p.isEmitting());
}

}  // namespace
