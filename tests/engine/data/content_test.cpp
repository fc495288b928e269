#include "engine/data/Content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/data/data_types.h"

using namespace engine;
using namespace datatest;

namespace {

class DataContent : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerTestTypes();
        ASSERT_TRUE(content.buildScene(world.scene, "main", errors))
            << ::testing::PrintToString(errors);
    }
    template <class T>
    T& comp(const char* path) {
        Object* o = world.scene.find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->get<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    World world;
    Content content{fixture("basic")};
    std::vector<std::string> errors;
};

TEST_F(DataContent, ObjectsAndFieldsAreAsWritten) {
    ASSERT_EQ(world.scene.roots().size(), 5u);
    Object& hero = *world.scene.find("hero");
    EXPECT_EQ(hero.layer(), 10);
    EXPECT_EQ(hero.node().position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(hero.node().euler().y, 90.f, 1e-3f);
    Object& hand = *world.scene.find("hero/hand");
    EXPECT_FALSE(hand.activeSelf());
    EXPECT_EQ(hand.node().localScale(), glm::vec3(2.f));
    EXPECT_FALSE(hand.get<dtTarget>()->enabled());
    EXPECT_EQ(hand.get<dtTarget>()->tag, "hand");

    auto& h = comp<dtHero>("hero");
    EXPECT_EQ(h.count, 7);
    EXPECT_FLOAT_EQ(h.speed, 1.5f);
    EXPECT_TRUE(h.alive);
    EXPECT_EQ(h.label, "runner");
    EXPECT_EQ(h.kind, dtKind::silver);
    EXPECT_EQ(h.offset, glm::vec3(0.5f, -1.f, 2.f));
    EXPECT_EQ(h.tint, Color(1.f, 128.f / 255.f, 0.f, 1.f));
    ASSERT_EQ(h.ease.keys.size(), 2u);
    EXPECT_EQ(h.ease.keys[0], (CurveKey{0.f, 0.f, 0.f, 2.f}));
    ASSERT_TRUE(h.look);
    EXPECT_EQ(h.look->name, "red");
    EXPECT_EQ(h.look->color, Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(h.look->getInt("_Mode", -1), 0);
    EXPECT_TRUE(h.look->isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(h.buddy.get(), world.scene.find("target"));
    EXPECT_EQ(h.buddyTarget.get(), world.scene.find("target")->get<dtTarget>());
    EXPECT_EQ(h.coinPrefab.name(), "templates/coin.json");
    ASSERT_EQ(h.bag.size(), 2u);
    EXPECT_EQ(h.bag[0].kind, dtKind::gold);
    EXPECT_EQ(h.bag[0].look->name, "ghost");
    EXPECT_EQ(h.bag[0].look->renderQueue, 3000);
    EXPECT_EQ(h.bag[1].kind, dtKind::bronze);
    EXPECT_EQ(h.bag[1].look, nullptr);
    // Fields not written keep their defaults.
    EXPECT_TRUE(h.numbers.empty());
    EXPECT_TRUE(h.route.points.empty());
}

TEST_F(DataContent, MaterialsAreSharedWithTheLibraryAndInstancesArePrivate) {
    auto& h = comp<dtHero>("hero");
    EXPECT_EQ(h.look, content.material("red"));
    EXPECT_EQ(h.settings->moneys[0].look, h.look);
    MaterialRef own = Material::instance(h.look);
    own->color = Color::black();
    EXPECT_EQ(content.material("red")->color, Color(1.f, 0.f, 0.f, 1.f));
    EXPECT_NE(own, h.look);
}

TEST_F(DataContent, DataAssetIsLoadedOnceAndShared) {
    auto& h = comp<dtHero>("hero");
    auto& shelf = comp<dtHero>("shelf");
    ASSERT_TRUE(h.settings);
    EXPECT_EQ(h.settings, shelf.settings);
    EXPECT_EQ(h.settings, content.asset<dtSettings>("data/settings.json"));
    EXPECT_FLOAT_EQ(h.settings->speed, 2.5f);
    EXPECT_EQ(h.settings->coin, h.coinPrefab);
    ASSERT_EQ(h.settings->moneys.size(), 2u);
    EXPECT_EQ(h.settings->moneys[1].kind, dtKind::gold);
}

TEST_F(DataContent, PlacedCopiesHaveIndependentInternalReferences) {
    auto& a = comp<dtCoin>("coinA");
    auto& b = comp<dtCoin>("coinB");
    Object* modelA = world.scene.find("coinA/model");
    Object* modelB = world.scene.find("coinB/model");
    ASSERT_TRUE(modelA && modelB);
    EXPECT_EQ(a.model.get(), modelA);
    EXPECT_EQ(b.model.get(), modelB);
    EXPECT_EQ(a.modelTarget.get(), modelA->get<dtTarget>());
    EXPECT_EQ(b.modelTarget.get(), modelB->get<dtTarget>());
    // A path outside the template points into the scene.
    EXPECT_EQ(a.sceneTarget.get(), world.scene.find("target")->get<dtTarget>());
    EXPECT_EQ(b.sceneTarget.get(), a.sceneTarget.get());
    EXPECT_EQ(world.scene.find("coinA")->layer(), 3);
    EXPECT_EQ(world.scene.find("coinB")->node().position(), glm::vec3(0, 0, 20));
}

TEST_F(DataContent, OverridesApplyToThatCopyOnly) {
    EXPECT_EQ(comp<dtCoin>("coinA").value, 1);
    EXPECT_EQ(comp<dtCoin>("coinB").value, 9);
    EXPECT_EQ(comp<dtTarget>("coinA/model").tag, "coin model");
    EXPECT_EQ(comp<dtTarget>("coinB/model").tag, "shiny");
    EXPECT_TRUE(world.scene.find("coinA/model")->activeSelf());
    EXPECT_FALSE(world.scene.find("coinB/model")->activeSelf());
    // The template itself is untouched: a fresh copy has the authored values.
    Object& c = comp<dtHero>("hero").coinPrefab.spawn();
    EXPECT_EQ(c.get<dtCoin>()->value, 1);
}

TEST_F(DataContent, SpawnedCopiesAreAwakeWithReferencesAndPoseInPlace) {
    Prefab coin = comp<dtHero>("hero").coinPrefab;
    Object& one = coin.spawn(glm::vec3(5, 0, 0), eulerToQuat({0, 180, 0}));
    Object& two = coin.spawn(&one.node());
    auto* c1 = one.get<dtCoin>();
    auto* c2 = two.get<dtCoin>();
    EXPECT_TRUE(c1->awoken);
    EXPECT_EQ(c1->modelAtAwake, &one.node().child(0)->object());
    EXPECT_EQ(c1->positionAtAwake, glm::vec3(5, 0, 0));
    EXPECT_EQ(c1->modelNode.get(), nullptr);
    EXPECT_EQ(c2->model.get(), &two.node().child(0)->object());
    EXPECT_NE(c1->model.get(), c2->model.get());
    EXPECT_EQ(two.parent(), &one);
    EXPECT_EQ(one.node().child(0)->object().get<dtTarget>()->awakes, 1);
    // Destroying one copy leaves the other's references alone.
    world.scene.destroyImmediate(two);
    EXPECT_EQ(c1->model.get(), &one.node().child(0)->object());
}

TEST_F(DataContent, TemplatesPlacedInTemplatesKeepTheirReferencesPerCopy) {
    Prefab pair = content.prefab("templates/pair.json", &errors);
    ASSERT_TRUE(pair) << ::testing::PrintToString(errors);
    Object& p1 = pair.spawn();
    Object& p2 = pair.spawn();
    for (Object* p : {&p1, &p2}) {
        Object* left = &p->node().child(0)->object();
        Object* right = &p->node().child(1)->object();
        ASSERT_EQ(left->name(), "left");
        ASSERT_EQ(right->name(), "right");
        Object* leftModel = &left->node().child(0)->object();
        Object* rightModel = &right->node().child(0)->object();
        EXPECT_EQ(p->get<dtCoin>()->model.get(), rightModel);
        EXPECT_EQ(p->get<dtCoin>()->modelTarget.get(), leftModel->get<dtTarget>());
        EXPECT_EQ(left->get<dtCoin>()->model.get(), leftModel);
        EXPECT_EQ(right->get<dtCoin>()->model.get(), rightModel);
        EXPECT_EQ(right->get<dtCoin>()->value, 100);  // from the variant
        EXPECT_EQ(left->get<dtCoin>()->value, 1);
        EXPECT_EQ(right->node().localScale(), glm::vec3(2.f));
        EXPECT_EQ(right->node().localPosition(), glm::vec3(2, 0, 0));
        EXPECT_EQ(rightModel->get<dtTarget>()->tag, "right model");
        EXPECT_EQ(leftModel->get<dtTarget>()->tag, "coin model");
        EXPECT_EQ(right->get<dtCoin>()->sceneTarget.get(),
                  world.scene.find("target")->get<dtTarget>());
    }
    EXPECT_NE(p1.get<dtCoin>()->model.get(), p2.get<dtCoin>()->model.get());
    EXPECT_EQ(content.prefab("templates/bigcoin.json").spawn().get<dtCoin>()->value, 100);
}

TEST_F(DataContent, InactiveObjectsWakeWhenFirstActivated) {
    auto& hand = comp<dtTarget>("hero/hand");
    EXPECT_EQ(hand.awakes, 0);
    EXPECT_EQ(comp<dtTarget>("target").awakes, 1);
    world.scene.find("hero/hand")->setActive(true);
    EXPECT_EQ(hand.awakes, 1);
}

TEST_F(DataContent, EventHookCallsOperationsInOrderWithArguments) {
    comp<dtHero>("hero").onWin.invoke();
    EXPECT_EQ(comp<dtTarget>("target").calls,
              (std::vector<std::string>{"Add 5", "Say hi", "Ping", "SetFlag true",
                                        "Scale " + std::to_string(0.5f), "Take hero"}));
}

TEST_F(DataContent, EventHookSkipsATargetThatIsGone) {
    auto& h = comp<dtHero>("hero");
    world.scene.destroyImmediate(*world.scene.find("target"));
    Log::startCapture();
    h.onWin.invoke();
    auto lines = Log::stopCapture();
    EXPECT_EQ(lines.size(), 6u);
}

TEST_F(DataContent, InvokeOpCallsByName) {
    auto& t = comp<dtTarget>("target");
    EXPECT_TRUE(invokeOp(t, "Add", 3));
    Log::startCapture();
    EXPECT_FALSE(invokeOp(t, "Nope"));
    EXPECT_EQ(Log::stopCapture().size(), 1u);
    EXPECT_EQ(t.calls, std::vector<std::string>{"Add 3"});
}

TEST_F(DataContent, InvokeLaterFiresOnGameTime) {
    auto& t = comp<dtTarget>("target");
    world.time.timeScale = 0.5f;
    invokeLater(t, "Ping", 1.f);
    for (int i = 0; i < 110; ++i) world.frame(1.f / 60);  // 0.92 s of game time
    EXPECT_TRUE(t.calls.empty());
    for (int i = 0; i < 20; ++i) world.frame(1.f / 60);
    EXPECT_EQ(t.calls, std::vector<std::string>{"Ping"});
}

TEST_F(DataContent, InvokeLaterIsDroppedWithItsObject) {
    auto& t = comp<dtTarget>("target");
    invokeLater(t, "Ping", 0.1f);
    world.scene.destroy(t.object());
    for (int i = 0; i < 30; ++i) world.frame(1.f / 60);  // must not touch the dead component
    EXPECT_EQ(world.scene.find("target"), nullptr);
}

TEST_F(DataContent, ExternalReferenceMissingAtSpawnIsLoggedAndNull) {
    world.scene.destroyImmediate(*world.scene.find("target"));
    Log::startCapture();
    Object& c = comp<dtHero>("hero").coinPrefab.spawn();
    auto lines = Log::stopCapture();
    EXPECT_EQ(c.get<dtCoin>()->sceneTarget.get(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("target#dtTarget"), std::string::npos);
}

TEST_F(DataContent, DumpShowsTheLiveScene) {
    comp<dtCoin>("coinA").value = 42;
    Json d = dumpScene(world.scene);
    ASSERT_EQ(d["objects"].size(), 5u);
    const Json& hero = d["objects"][0];
    EXPECT_EQ(hero["name"], "hero");
    EXPECT_EQ(hero["active"], true);
    EXPECT_EQ(hero["layer"], 10);
    EXPECT_EQ(hero["position"], Json::parse("[1, 2, 3]"));
    const Json& h = hero["components"][0];
    EXPECT_EQ(h["type"], "dtHero");
    EXPECT_EQ(h["enabled"], true);
    EXPECT_EQ(h["count"], 7);
    EXPECT_EQ(h["speed"], 1.5);
    EXPECT_EQ(h["kind"], "silver");
    EXPECT_EQ(h["look"], "red");
    EXPECT_EQ(h["buddy"], "target");
    EXPECT_EQ(h["buddyTarget"], "target#dtTarget");
    EXPECT_EQ(h["coinPrefab"], "templates/coin.json");
    EXPECT_EQ(h["settings"], "data/settings.json");
    EXPECT_EQ(h["bag"][1], Json::parse(R"({"kind": "bronze", "look": null})"));
    EXPECT_EQ(
        h["onWin"][0],
        Json::parse(R"({"target": "target", "component": "dtTarget", "op": "Add", "arg": 5})"));
    EXPECT_EQ(h["onWin"][5]["arg"], "hero");
    EXPECT_EQ(hero["children"][0]["name"], "hand");
    EXPECT_EQ(hero["children"][0]["active"], false);
    const Json& coinA = d["objects"][2];
    EXPECT_EQ(coinA["components"][0]["value"], 42);
    EXPECT_EQ(coinA["components"][0]["model"], "coinA/model");
    EXPECT_EQ(coinA["children"][0]["position"], Json::parse("[0, 0.5, 10]"));
}

TEST_F(DataContent, DumpedFieldsLoadBackToTheSameValues) {
    // A live component's dump is valid authored data for the same type.
    Json d = dumpScene(world.scene);
    Json heroComp = d["objects"][0]["components"][0];
    Json scene =
        Json::parse(R"({"objects": [{"name": "target", "components": [{"type": "dtTarget"}]},
                                             {"name": "hero", "children": [{"name": "hand"}]}]})");
    scene["objects"][1]["components"] = Json::array({heroComp});
    scene["objects"][1]["components"][0]["onWin"] = Json::array();
    const std::string dir = ::testing::TempDir() + "data_roundtrip";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::copy(fixture("basic") + "/templates", dir + "/templates",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(fixture("basic") + "/data", dir + "/data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(fixture("basic") + "/materials.json", dir + "/materials.json");
    std::filesystem::copy(fixture("basic") + "/ghost.png", dir + "/ghost.png");
    std::ofstream(dir + "/scenes/copy.json") << scene.dump(2);
    World w2;
    Content c2(dir);
    std::vector<std::string> errs;
    ASSERT_TRUE(c2.buildScene(w2.scene, "copy", errs)) << ::testing::PrintToString(errs);
    Json again = dumpScene(w2.scene)["objects"][1]["components"][0];
    heroComp["onWin"] = Json::array();
    EXPECT_EQ(again, heroComp);
}

TEST(DataValidate, ProjectFixturePassesAndBrokenCopyFails) {
    registerEngineTypes();
    registerTestTypes();
    std::ostringstream ok;
    EXPECT_EQ(validateContent(fixture("basic"), ok), 0) << ok.str();

    const std::string dir = ::testing::TempDir() + "data_broken";
    std::filesystem::remove_all(dir);
    std::filesystem::copy(fixture("basic"), dir, std::filesystem::copy_options::recursive);
    std::ofstream(dir + "/templates/coin.json")
        << R"({"name": "coin", "components": [{"type": "dtCoin", "value": "one", "model": "coin/nothing"}]})";
    std::ostringstream bad;
    EXPECT_EQ(validateContent(dir, bad), 1);
    EXPECT_NE(bad.str().find("templates/coin.json: coin: dtCoin.value: expected an integer"),
              std::string::npos)
        << bad.str();
    EXPECT_NE(bad.str().find("templates/coin.json: coin: dtCoin.model: no object \"coin/nothing\""),
              std::string::npos)
        << bad.str();
}

}  // namespace

namespace {

// Folders are listed once; the answers stay those of asking the file system each time, also for a
// file written after its folder was listed and for names that are folders.
TEST(DataFileExists, ListedFoldersAnswerAsTheFileSystem) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(::testing::TempDir()) / "data_exists";
    fs::remove_all(top);
    fs::create_directories(top / "content/data/levels/old");
    std::ofstream(top / "content/materials.json") << "{}";
    std::ofstream(top / "content/data/levels/one.json") << "{}";
    Content content((top / "content").string());
    const std::pair<const char*, bool> cases[] = {
        {"materials.json", true},          {"data/levels/one.json", true},
        {"data/levels/two.json", false},   {"data/levels/old", false},
        {"data/none/one.json", false},     {"levels/one.json", false},
        {"data/levels/one.json/x", false}, {"", false},
    };
    for (const auto& [path, exists] : cases) EXPECT_EQ(content.fileExists(path), exists) << path;
    std::ofstream(top / "content/data/levels/two.json") << "{}";
    EXPECT_TRUE(content.fileExists("data/levels/two.json"));
}

}  // namespace
