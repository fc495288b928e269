#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/data/Content.h"
#include "engine/data/data_types.h"

using namespace engine;
using namespace datatest;

namespace {

// A tiny content tree written to a temporary folder: file path -> text.
using Files = std::map<std::string, std::string>;

std::string writeTree(const std::string& name, const Files& files) {
    const std::string dir = ::testing::TempDir() + "data_err_" + name;
    std::filesystem::remove_all(dir);
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + path).parent_path());
        std::ofstream(dir + "/" + path) << text;
    }
    return dir;
}

const char* kTarget = R"({"name": "target", "components": [{"type": "dtTarget"}]})";
const char* kMaterials = R"({"red": {"color": [1, 0, 0]}})";

// The first 24 bytes of a PNG file of w x h pixels: what the content check reads.
std::string pngHead(unsigned w, unsigned h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    return s;
}

std::string scene(const std::string& objects) {
    return R"({"objects": [)" + std::string(kTarget) + "," + objects + "]}";
}
std::string hero(const std::string& fields) {
    return R"({"name": "hero", "children": [{"name": "hand", "components": [{"type": "dtHero", )" +
           fields + "}]}]}";
}

struct ErrorCase {
    const char* name;
    Files files;
    std::vector<std::string> expected;  // each a whole error line
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class DataErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DataErrors, ReportedWithFileObjectAndFieldAndNothingBuilt) {
    registerEngineTypes();
    registerTestTypes();
    const ErrorCase& c = GetParam();
    Files files = c.files;
    files.emplace("materials.json", kMaterials);
    const std::string dir = writeTree(c.name, files);
    World world;
    Content content(dir);
    std::vector<std::string> errors;
    EXPECT_FALSE(content.buildScene(world.scene, "main", errors));
    EXPECT_EQ(world.scene.objectCount(), 0u);
    for (const auto& e : c.expected)
        EXPECT_NE(std::find(errors.begin(), errors.end(), e), errors.end())
            << "missing: " << e << "\ngot: " << ::testing::PrintToString(errors);
    EXPECT_EQ(errors.size(), c.expected.size()) << ::testing::PrintToString(errors);
    // The same faults through validation.
    std::vector<std::string> all;
    EXPECT_FALSE(Content(dir).validateAll(all));
}

const ErrorCase kCases[] = {
    {"unknown_component",
     {{"scenes/main.json", scene(R"({"name": "a", "components": [{"type": "nope"}]})")}},
     {"scenes/main.json: a: components[0]: unknown component type \"nope\""}},
    {"unknown_field",
     {{"scenes/main.json", scene(hero(R"("bogus": 1)"))}},
     {"scenes/main.json: hero/hand: dtHero.bogus: unknown field"}},
    {"wrong_type",
     {{"scenes/main.json", scene(hero(R"("count": "seven", "offset": [1, 2], "alive": 1)"))}},
     {"scenes/main.json: hero/hand: dtHero.count: expected an integer, got a string",
      "scenes/main.json: hero/hand: dtHero.offset: expected an array of 3 numbers, got an array",
      "scenes/main.json: hero/hand: dtHero.alive: expected a boolean, got an integer"}},
    {"not_an_integer",
     {{"scenes/main.json", scene(hero(R"("count": 1.5, "numbers": [1, 2.5])"))}},
     {"scenes/main.json: hero/hand: dtHero.count: expected an integer, got a number",
      "scenes/main.json: hero/hand: dtHero.numbers[1]: expected an integer, got a number"}},
    {"enum_out_of_range",
     {{"scenes/main.json", scene(hero(R"("kind": 3, "bag": [{"kind": "platinum"}])"))}},
     {"scenes/main.json: hero/hand: dtHero.kind: 3 is out of the enumeration's range 0..2",
      "scenes/main.json: hero/hand: dtHero.bag[0].kind: \"platinum\" is not a value of the "
      "enumeration"}},
    {"dangling_reference",
     {{"scenes/main.json", scene(hero(R"("buddy": "hero/foot", "buddyTarget": "hero#dtTarget")"))}},
     {"scenes/main.json: hero/hand: dtHero.buddy: no object \"hero/foot\"",
      "scenes/main.json: hero/hand: dtHero.buddyTarget: \"hero\" has no dtTarget"}},
    {"missing_files",
     {{"scenes/main.json",
       scene(hero(R"("coinPrefab": "templates/none.json", "settings": "data/none.json")"))}},
     {"scenes/main.json: hero/hand: dtHero.coinPrefab: missing file templates/none.json",
      "scenes/main.json: hero/hand: dtHero.settings: missing file data/none.json"}},
    {"missing_scene", {}, {"scenes/main.json: missing file"}},
    {"unknown_material",
     {{"scenes/main.json", scene(hero(R"("look": "blue")"))}},
     {"scenes/main.json: hero/hand: dtHero.look: unknown material \"blue\""}},
    {"bad_hook",
     {{"scenes/main.json",
       scene(hero(R"("onWin": [{"target": "target", "component": "dtTarget", "op": "Fly"},
                              {"target": "target", "component": "dtTarget", "op": "Add", "arg": "x"},
                              {"target": "hero", "component": "dtTarget", "op": "Ping"},
                              {"target": "target", "component": "dtTarget", "op": "Ping", "arg": 1}])"))}},
     {"scenes/main.json: hero/hand: dtHero.onWin[0]: dtTarget has no operation Fly",
      "scenes/main.json: hero/hand: dtHero.onWin[1]: Add takes an integer argument",
      "scenes/main.json: hero/hand: dtHero.onWin[2]: target hero has no dtTarget",
      "scenes/main.json: hero/hand: dtHero.onWin[3]: Ping takes no argument"}},
    {"template_contains_itself",
     {{"scenes/main.json", scene(R"({"template": "templates/a.json"})")},
      {"templates/a.json", R"({"name": "a", "children": [{"template": "templates/b.json"}]})"},
      {"templates/b.json",
       R"({"name": "b", "children": [{"template": "templates/a.json", "name": "again"}]})"}},
     {"templates/b.json: b/again: template: templates/a.json contains itself"}},
    {"error_in_placed_template",
     {{"scenes/main.json",
       scene(
           R"({"template": "templates/a.json", "overrides": {"a/x": {"dtTarget": {"tag": 5}}}})")},
      {"templates/a.json",
       R"({"name": "a", "components": [{"type": "dtCoin", "model": "a/gone"}]})"}},
     {"templates/a.json: a: dtCoin.model: no object \"a/gone\"",
      "scenes/main.json: a: overrides: no object \"a/x\" in templates/a.json"}},
    {"dangling_path_from_placed_template",
     {{"scenes/main.json", scene(R"({"template": "templates/a.json"})")},
      {"templates/a.json",
       R"({"name": "a", "components": [{"type": "dtCoin", "sceneTarget": "nobody#dtTarget"}]})"}},
     {"scenes/main.json: a: dtCoin.sceneTarget: no object \"nobody\""}},
    {"bad_override",
     {{"scenes/main.json",
       scene(
           R"({"template": "templates/a.json", "overrides": {"a": {"dtCoin": {"value": false}, "dtHero": {}}}})")},
      {"templates/a.json", R"({"name": "a", "components": [{"type": "dtCoin"}]})"}},
     {"scenes/main.json: a: dtCoin.value: expected an integer, got a boolean",
      "scenes/main.json: a: dtHero: no such component on this object"}},
    {"error_in_data_asset",
     {{"scenes/main.json", scene(hero(R"("settings": "data/s.json")"))},
      {"data/s.json",
       R"({"type": "dtSettings", "fields": {"speed": "fast", "moneys": [{"look": "gold"}]}})"}},
     {"data/s.json: dtSettings.speed: expected a number, got a string",
      "data/s.json: dtSettings.moneys[0].look: unknown material \"gold\""}},
    {"asset_of_another_type",
     {{"scenes/main.json", scene(hero(R"("settings": "data/m.json")"))},
      {"data/m.json", R"({"type": "dtMoney", "fields": {}})"}},
     {"scenes/main.json: hero/hand: dtHero.settings: data/m.json is a dtMoney, not a dtSettings"}},
    // A reference may not leave the content directory, whatever it names.
    {"paths_that_leave_the_content",
     {{"scenes/main.json",
       scene(
           R"({"template": "../outside/evil.json"},)" +
           hero(
               R"("coinPrefab": "templates/../../outside/evil.json", "settings": "/etc/settings.json")"))}},
     {"scenes/main.json: ?: template: path \"../outside/evil.json\" leaves its directory (\"..\"): "
      "it must stay inside "
      "the content directory",
      "scenes/main.json: hero/hand: dtHero.coinPrefab: path \"templates/../../outside/evil.json\" "
      "leaves its directory "
      "(\"..\"): it must stay inside the content directory",
      "scenes/main.json: hero/hand: dtHero.settings: path \"/etc/settings.json\" is absolute: it "
      "must stay inside the "
      "content directory"}},
    // A template where an asset belongs, and the other way round, would load as nothing.
    {"file_of_the_wrong_kind",
     {{"scenes/main.json",
       scene(hero(R"("coinPrefab": "data/s.json", "settings": "templates/a.json")"))},
      {"data/s.json", R"({"type": "dtSettings", "fields": {}})"},
      {"templates/a.json", R"({"name": "a"})"}},
     {"scenes/main.json: hero/hand: dtHero.coinPrefab: data/s.json is a data asset, but an object "
      "template "
      "(templates/...) is expected",
      "scenes/main.json: hero/hand: dtHero.settings: templates/a.json is an object template, but a "
      "data asset "
      "(data/...) is expected"}},
    {"duplicate_key",
     {{"scenes/main.json", scene(R"({"name": "a", "layer": 1, "layer": 2})")}},
     {"scenes/main.json: key \"layer\" appears twice in one object"}},
    {"integer_beyond_its_type",
     {{"scenes/main.json", scene(hero(R"("count": 1e30)"))}},
     {"scenes/main.json: hero/hand: dtHero.count: 1e+30 is out of range"}},
    {"bad_object_keys",
     {{"scenes/main.json",
       scene(R"({"name": "a", "layer": 40, "colour": 1, "children": [{"layer": 1}]})")}},
     {"scenes/main.json: a: layer: 40 is out of range", "scenes/main.json: a: colour: unknown key",
      "scenes/main.json: a/?: name: an object needs a name"}},
    {"bad_textures",
     {{"scenes/main.json", scene(hero(R"("look": "red")"))},
      {"materials.json", R"({"red": {"color": [1, 0, 0], "texture": "note"},
                             "gone": {"texture": "textures/gone.png"},
                             "text": {"texture": "textures/text.png"},
                             "odd": {"texture": "textures/odd.png"},
                             "huge": {"texture": "textures/huge.png"},
                             "fine": {"texture": "textures/fine.png"}})"},
      {"textures/text.png", "not a picture, but long enough to be read"},
      {"textures/odd.png", pngHead(96, 64)},
      {"textures/huge.png", pngHead(1024, 512)},
      {"textures/fine.png", pngHead(512, 16)}},
     {"materials.json: gone: texture: textures/gone.png: no such PNG file",
      "materials.json: text: texture: textures/text.png: not a PNG file",
      "materials.json: odd: texture: textures/odd.png: is 96x64: a texture's sides are powers of "
      "two of at most 512 (mipmaps)",
      "materials.json: huge: texture: textures/huge.png: is 1024x512: a texture's sides are "
      "powers of two of at most 512 (mipmaps)"}},
};

INSTANTIATE_TEST_SUITE_P(Data, DataErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(DataErrorsMore, InvalidJsonNamesTheFileAndPosition) {
    registerTestTypes();
    const std::string dir = writeTree("json", {{"scenes/main.json", R"({"objects": [)"}});
    World world;
    std::vector<std::string> errors;
    EXPECT_FALSE(Content(dir).buildScene(world.scene, "main", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("scenes/main.json: not valid JSON: ", 0), 0u) << errors[0];
}

TEST(DataErrorsMore, TemplateReferenceOutsideItIsNotAnErrorUntilSpawn) {
    registerTestTypes();
    const std::string dir = writeTree(
        "ext", {{"scenes/main.json", R"({"objects": []})"},
                {"templates/a.json",
                 R"({"name": "a", "components": [{"type": "dtCoin", "model": "elsewhere/x"}]})"}});
    Content content(dir);
    std::vector<std::string> errors;
    EXPECT_TRUE(content.validateAll(errors)) << ::testing::PrintToString(errors);
    EXPECT_TRUE(content.prefab("templates/a.json"));
}

}  // namespace

// Objects are parsed recursively: a runaway nesting is a named error, not a stack overflow.
TEST(DataErrorsMore, ChildrenNestedTooDeepAreAnErrorNotACrash) {
    registerEngineTypes();
    registerTestTypes();
    for (int depth : {300, 30000}) {
        SCOPED_TRACE(depth);
        std::string nested = R"({"name": "leaf"})";
        std::string text;
        text.reserve(static_cast<std::size_t>(depth) * 40);
        for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        text += nested;
        for (int i = 0; i < depth; ++i) text += "]}";
        const std::string dir =
            writeTree("deep" + std::to_string(depth), {{"scenes/main.json", scene(text)}});
        World world;
        std::vector<std::string> errors;
        EXPECT_FALSE(Content(dir).buildScene(world.scene, "main", errors));
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find("children: objects nested deeper than 256 levels"),
                  std::string::npos)
            << errors[0];
        EXPECT_EQ(errors[0].rfind("scenes/main.json: n/n/n/", 0), 0u) << errors[0];
    }
}

TEST(DataErrorsMore, ValuesTheGameDividesByMustBeAboveZero) {
    registerEngineTypes();
    registerTestTypes();
    const std::string dir = writeTree(
        "gauge",
        {{"data/zero.json", R"({"type": "dtGauge", "fields": {"height": 0}})"},
         {"data/good.json", R"({"type": "dtGauge", "fields": {"height": 0.1, "slots": 3}})"}});
    Content content(dir);
    std::vector<std::string> errors;
    EXPECT_FALSE(content.asset<dtGauge>("data/zero.json", &errors));
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "data/zero.json: dtGauge.height: must be above 0 (the game divides by it)",
                  "data/zero.json: dtGauge.slots: must be above 0 (the game divides by it)"}));
    errors.clear();
    EXPECT_TRUE(content.asset<dtGauge>("data/good.json", &errors));
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// A deferred template costs nothing until it is used: the data asset naming it loads, a broken
// template is found (and named) by its first use, and nothing of it is spawned.
TEST(DeferredTemplates, ParsedAtFirstUseWithTheirErrorsNamed) {
    registerEngineTypes();
    registerTestTypes();
    const std::string dir = writeTree(
        "deferred",
        {{"scenes/main.json", R"({"objects": []})"},
         {"data/good.json", R"({"type": "dtCourse", "fields": {"track": "templates/good.json"}})"},
         {"data/bad.json", R"({"type": "dtCourse", "fields": {"track": "templates/bad.json"}})"},
         {"templates/good.json",
          R"({"name": "good", "components": [{"type": "dtCoin", "value": 3}]})"},
         {"templates/bad.json",
          R"({"name": "bad", "children": [{"name": "c", "components": [{"type": "dtCoin", "value": "x"}]}]})"}});
    Content content(dir);
    std::vector<std::string> errors;
    const auto bad = content.asset<dtCourse>("data/bad.json", &errors);
    ASSERT_TRUE(bad && errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(bad->track.name(), "templates/bad.json");
    EXPECT_FALSE(bad->track.load(&errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{
                  "templates/bad.json: bad/c: dtCoin.value: expected an integer, got a string"});
    EXPECT_EQ(content.deferredFailures(), 1);

    const auto good = content.asset<dtCourse>("data/good.json");
    ASSERT_TRUE(good);
    errors.clear();
    const Prefab first = good->track.load(&errors);
    ASSERT_TRUE(first) << ::testing::PrintToString(errors);
    EXPECT_EQ(first, good->track.load()) << "parsed once and shared";
    EXPECT_EQ(first, content.prefab("templates/good.json"));
    EXPECT_EQ(content.deferredFailures(), 1);

    // --validate still reads every template.
    errors.clear();
    EXPECT_FALSE(Content(dir).validateAll(errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{
                  "templates/bad.json: bad/c: dtCoin.value: expected an integer, got a string"});
}

TEST(DeferredTemplates, PathsAreCheckedWhenTheAssetLoadsAndAGoneContentIsAnError) {
    registerEngineTypes();
    registerTestTypes();
    const std::string dir = writeTree(
        "deferredPaths",
        {{"data/missing.json",
          R"({"type": "dtCourse", "fields": {"track": "templates/none.json"}})"},
         {"data/kind.json", R"({"type": "dtCourse", "fields": {"track": "data/missing.json"}})"},
         {"data/ok.json", R"({"type": "dtCourse", "fields": {"track": "templates/t.json"}})"},
         {"templates/t.json", R"({"name": "t"})"}});
    DeferredPrefab kept;
    {
        Content content(dir);
        std::vector<std::string> errors;
        EXPECT_FALSE(content.asset<dtCourse>("data/missing.json", &errors));
        EXPECT_FALSE(content.asset<dtCourse>("data/kind.json", &errors));
        EXPECT_EQ(
            errors,
            (std::vector<std::string>{
                "data/missing.json: dtCourse.track: missing file templates/none.json",
                "data/kind.json: dtCourse.track: data/missing.json is a data asset, but an object "
                "template (templates/...) is expected"}));
        kept = content.asset<dtCourse>("data/ok.json")->track;
    }
    std::vector<std::string> errors;
    EXPECT_FALSE(kept.load(&errors));
    EXPECT_EQ(errors,
              std::vector<std::string>{"templates/t.json: the content it was named in is gone"});
}
