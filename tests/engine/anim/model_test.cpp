// The glTF import and the per-frame pose steps, on the committed test arm (three bones up +y:
// upper 0..1, lower 1..2, hand 2..2.3; clip "Wave" bends the elbow 0 -> 90 -> 0 degrees about x
// over one second, "Raise" turns the shoulder 0 -> 60 degrees over half a second) and crate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <limits>
#include <sstream>

#include "engine/anim/Gltf.h"
#include "engine/anim/ModelFile.h"
#include "engine/anim/Pose.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/World.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/Template.h"
#include "engine/look/Renderer.h"

using namespace engine;

namespace {

// Ends in a slash, so a file name is appended to it directly.
const std::string kModels = std::string(STACKRUN_SOURCE_DIR) + "/tests/data/models/";

// Reports a failed import with its problem text but still returns the null pointer, because the
// fatal ASSERT macros cannot be used in a function that returns a value. A test that goes on to
// read the model checks the result itself.
std::shared_ptr<const Model> load(const std::string& name) {
    std::string problem;
    auto m = loadGltf(kModels + name, problem);
    EXPECT_TRUE(m) << problem;
    return m;
}

// The size of the turn in degrees. The axis is dropped, so a bend about the wrong axis would give
// the same number.
float angleDeg(const glm::quat& q) {
    return glm::degrees(glm::angle(q));
}

// A joint's position in model space: the fourth column of its matrix is the translation. The
// matrices must be up to date with the local poses, see Posed::update.
glm::vec3 jointAt(const std::vector<glm::mat4>& model, int j) {
    return glm::vec3(model[static_cast<std::size_t>(j)][3]);
}

// The arm in its rest pose, ready to be posed by a test. The members are initialised in the order
// they are declared, so m has to stay first, and local before model, which takes its size from it.
// The local poses are a copy of the skeleton's rest pose, so a test can overwrite them without
// touching the shared, const model.
struct Posed {
    std::shared_ptr<const Model> m = load("arm.glb");
    std::vector<JointPose> local{m->skeleton.rest};
    std::vector<glm::mat4> model = std::vector<glm::mat4>(local.size());
    int joint(const char* n) const { return m->skeleton.find(n); }
    // Has to run once before the first use of model, and again after local is changed by hand,
    // since the matrices do not follow the local poses by themselves.
    void update() { localToModel(m->skeleton.parents, local, model); }
};

}  // namespace

TEST(ModelImport, TheArmKeepsItsBonesSkinAndClips) {
    auto m = load("arm.glb");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->posed);
    const int upper = m->skeleton.find("upper"), lower = m->skeleton.find("lower"),
              hand = m->skeleton.find("hand");
    ASSERT_GE(upper, 0);
    EXPECT_EQ(m->skeleton.parents[static_cast<std::size_t>(lower)], upper);
    EXPECT_EQ(m->skeleton.parents[static_cast<std::size_t>(hand)], lower);
    // A parent has a lower index than its child, so one forward pass over the joints finds the
    // parent's matrix already made. For joint 0 this also means that a root's parent is negative.
    for (std::size_t j = 0; j < m->skeleton.parents.size(); ++j)
        EXPECT_LT(m->skeleton.parents[j], static_cast<int>(j));
    EXPECT_EQ(m->paletteJoints.size(), 3u);
    ASSERT_EQ(m->parts.size(), 1u);
    // Weights are whole and colours came through (the upper arm is orange-red).
    const ModelVertex& v = m->parts[0].vertices.front();
    // The sum of the four weights must be 1: a smaller or larger sum would scale the vertex
    // towards or away from the origin when it is skinned.
    EXPECT_NEAR(v.weights.x + v.weights.y + v.weights.z + v.weights.w, 1.f, 1e-4f);
    bool orange = false;
    for (const ModelVertex& w : m->parts[0].vertices)
        orange = orange || (w.color.r > 200 && w.color.g < 120);
    EXPECT_TRUE(orange);
    ASSERT_TRUE(m->clip("Wave"));
    ASSERT_TRUE(m->clip("Raise"));
    EXPECT_NEAR(m->clip("Wave")->duration, 1.f, 0.01f);
    EXPECT_NEAR(m->clip("Raise")->duration, 0.5f, 0.01f);
    // The top of the hand bone, which runs from 2 to 2.3, so the bounds cover the whole arm as it
    // stands at rest.
    EXPECT_NEAR(m->boundsMax.y, 2.3f, 1e-3f);
}

// The crate has no skeleton to pose, so nothing goes in the palette and its vertices have to be in
// their final place already: the bounds show it standing on y = 0 and one unit high.
TEST(ModelImport, AStaticPropIsFlattenedWithoutJoints) {
    auto m = load("crate.glb");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->posed);
    EXPECT_TRUE(m->paletteJoints.empty());
    EXPECT_NEAR(m->boundsMin.y, 0.f, 1e-4f);
    EXPECT_NEAR(m->boundsMax.y, 1.f, 1e-4f);
    EXPECT_NEAR(m->parts[0].baseColor.g, 0.9f, 1e-3f);
}

// Three ways to be broken: no glTF at all, a real model cut short, and no bytes. For each the
// loader must both return null and say why.
TEST(ModelImport, ABrokenFileIsRefusedWithWhatIsWrong) {
    const auto dir = std::filesystem::temp_directory_path() / "stackrun_broken_models";
    std::filesystem::create_directories(dir);
    std::ifstream in(kModels + "arm.glb", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string good = ss.str();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cut file keeps a correct start, so its header still states the full length: arm.glb has
    // 18884 bytes and only the first 9442 are written.
    const Case cases[] = {
        {"text.glb", "this is not a model"},
        {"cut.glb", good.substr(0, good.size() / 2)},
        {"empty.glb", ""},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the loader opens the file.
        std::ofstream((dir / c.name).string(), std::ios::binary) << c.bytes;
        std::string problem;
        EXPECT_FALSE(loadGltf((dir / c.name).string(), problem)) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
    std::filesystem::remove_all(dir);
}

// The crate with its JSON chunk edited: what a damaged or hostile exporter could write.
std::string editedCrate(const std::function<void(Json&, std::string&)>& edit) {
    // Takes a GLB file apart and puts it together again. Bytes 0 to 11 are the file header, 12 to
    // 15 the length of the JSON chunk, 16 to 19 its type, and the JSON text starts at 20. What
    // follows the text is kept as it is.
    std::ifstream in(kModels + "crate.glb", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    std::uint32_t length = 0;
    std::memcpy(&length, file.data() + 12, 4);
    Json j = Json::parse(file.substr(20, length));
    // Still has the binary chunk's own 8-byte header in front, so the first byte of the buffer is
    // at bin[8]. That header is not rewritten below, so an edit may change bytes in bin but must
    // keep its size.
    std::string bin = file.substr(20 + length);
    edit(j, bin);
    std::string text = j.dump();
    // Chunks must end on a multiple of four bytes, and JSON is padded with spaces, which a parser
    // skips. A text of 1001 bytes becomes (1001 + 3) / 4 * 4 = 1004.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    std::string out = file.substr(0, 12);
    // Appends the four bytes as they lie in memory, which is the little-endian order GLB asks for
    // on a little-endian machine.
    const auto word = [&out](std::uint32_t w) { out.append(reinterpret_cast<const char*>(&w), 4); };
    word(static_cast<std::uint32_t>(text.size()));
    out += "JSON" + text + bin;
    const auto total = static_cast<std::uint32_t>(out.size());
    // The total length at byte 8 came from the unedited file. It is patched last, when the size is
    // known, so that a case is refused for its edit and not for a wrong length in the header.
    std::memcpy(out.data() + 8, &total, 4);
    return out;
}

// Sizes near the top of their type, values that are not numbers, files outside the model's
// folder: each is a named problem, nothing thrown, nothing read past its buffer.
TEST(ModelImport, HostileSizesValuesAndFilesAreNamedNeverThrownOrReadPast) {
    const auto dir = std::filesystem::temp_directory_path() / "stackrun_hostile_models";
    // Links left by a run that was broken off would make create_symlink throw further down, so the
    // folder starts out empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "models");
    // Lies one level above the models' folder and has the 64 bytes that the cases below declare.
    // The file is there and long enough, so a refusal can come only from where it is.
    std::ofstream((dir / "secret.bin").string()) << std::string(64, 'x');
    // Follows the first primitive of the first mesh to its position accessor. It returns a
    // reference, so what a case writes through it lands in the JSON being edited.
    const auto position = [](Json& j) -> Json& {
        return j["accessors"][j["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>()];
    };
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"a count of 2^62 + 1", editedCrate([&](Json& j, std::string&) {
             // Chosen to wrap in 64 bits: at 12 bytes a position, (2^62 + 1) * 12 is 3 * 2^64 +
             // 12, which comes out as 12, the size of a single position.
             position(j)["count"] = (std::uint64_t{1} << 62) + 1;
         }),
         "mesh \"Crate\": accessor runs past its buffer"},
        {"a stride times a count past 2^64", editedCrate([&](Json& j, std::string&) {
             // The view is made to claim 2^62 bytes, so the count of 2^61 alone looks small
             // enough. Times 12 bytes it is 1.5 * 2^64, more than 64 bits can hold.
             position(j)["count"] = std::uint64_t{1} << 61;
             j["bufferViews"][position(j)["bufferView"].get<int>()]["byteLength"] = std::uint64_t{1}
                                                                                    << 62;
         }),
         "mesh \"Crate\": accessor runs past its buffer"},
        {"an offset near 2^64", editedCrate([&](Json& j, std::string&) {
             // This is 2^64 - 9. Adding the 12 bytes of one position wraps round to 3, which a
             // plain check of offset plus size would take for an early place in the buffer.
             position(j)["byteOffset"] = ~std::uint64_t{0} - 8;
         }),
         "mesh \"Crate\": accessor runs past its buffer"},
        {"a NaN colour", editedCrate([&](Json& j, std::string& bin) {
             // The colours read the positions' floats, one of them NaN.
             Json& colour = j["accessors"][0];
             // A copy of the position accessor, so both attributes now read the same bytes and the
             // NaN is in the positions too. The expected text names no attribute and holds
             // whichever is read first.
             colour = position(j);
             colour.erase("min");
             colour.erase("max");
             const auto view = j["bufferViews"][position(j)["bufferView"].get<int>()];
             const float nan = std::numeric_limits<float>::quiet_NaN();
             // The 8 skips the binary chunk's header, and 12 * 5 skips five positions of three
             // floats, so the NaN becomes the x of the sixth.
             std::memcpy(bin.data() + 8 + view.value("byteOffset", 0) + 12 * 5, &nan, 4);
         }),
         "a value that is not a finite number"},
        {"an infinite node scale", editedCrate([&](Json& j, std::string&) {
             // JSON cannot write infinity, but 1e300 is a proper double that lies far beyond the
             // largest float, about 3.4e38, so it turns infinite once it is stored as one.
             j["nodes"][0]["scale"] = {1, 1e300, 1};
         }),
         "node \"Crate\": a transform that is not finite"},
        {"a buffer outside the model's folder", editedCrate([&](Json& j, std::string&) {
             // The buffer is added behind the crate's own, where none of its views refers to it:
             // the path is refused even though no geometry needs the file.
             j["buffers"].push_back({{"uri", "../secret.bin"}, {"byteLength", 64}});
         }),
         "file \"../secret.bin\" leaves its directory (\"..\"): it must stay in the model's "
         "folder"},
        {"a buffer at an absolute path", editedCrate([&](Json& j, std::string&) {
             // The message contains the temp directory's path, so only its fixed ending is
             // compared.
             j["buffers"].push_back({{"uri", (dir / "secret.bin").string()}, {"byteLength", 64}});
         }),
         "it must stay in the model's folder"},
        {"embedded data past the limit", editedCrate([&](Json& j, std::string&) {
             std::string uri = "data:application/octet-stream;base64,";
             // Four base64 characters hold three bytes, so 100000 of them decode to exactly the
             // 75000 declared below. The lengths agree, which leaves the size as the reason to
             // refuse it.
             uri.append(100000, 'A');
             j["buffers"].push_back({{"uri", uri}, {"byteLength", 75000}});
         }),
         "embedded data of"},
    };
    for (const auto& c : cases) {
        std::string problem;
        // The second argument is the folder that buffer files are looked up in and may not leave.
        // The bytes come from memory, so no model file has to be written for a case.
        EXPECT_FALSE(loadGltfBytes(c.bytes, (dir / "models").string(), true, problem)) << c.name;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
    // A link inside the folder that leads out of it is refused as well.
    std::filesystem::create_symlink(dir / "secret.bin", dir / "models/link.bin");
    std::string problem;
    // The name has no ".." and is not absolute, so the text of the path gives nothing away: the
    // link has to be followed to see where it ends.
    EXPECT_FALSE(
        loadGltfBytes(editedCrate([](Json& j, std::string&) {
                          j["buffers"].push_back({{"uri", "link.bin"}, {"byteLength", 64}});
                      }),
                      (dir / "models").string(), true, problem));
    EXPECT_NE(problem.find("leads out of the model's folder"), std::string::npos) << problem;
    // A file past the size limit is not read at all.
    const std::size_t limit = gltfLimits().fileBytes;
    // The limits are shared by the whole process. The old value is put back right after the load,
    // before the message is checked, so later tests are not held to 1000 bytes.
    gltfLimits().fileBytes = 1000;
    EXPECT_FALSE(loadGltf(kModels + "crate.glb", problem));
    gltfLimits().fileBytes = limit;
    // 1944 is the size of crate.glb itself. Exporting the crate anew changes this text, and also
    // the sum of 3888 in the test of the authored limits.
    EXPECT_EQ(problem, "1944 bytes, more than the 1000 a model may have");
    std::filesystem::remove_all(dir);
}

// An empty content tree in the temp directory (an empty main scene) for templates to be added to.
static std::filesystem::path contentTree(const std::string& name) {
    // Runs for every content test, so several times in one process when the tests run together.
    registerEngineTypes();
    const auto dir = std::filesystem::temp_directory_path() / name;
    // Clears what an earlier run left behind: a stray template or model would add its own lines to
    // output that several tests compare whole.
    std::filesystem::remove_all(dir);
    for (const char* d : {"models", "templates", "scenes"})
        std::filesystem::create_directories(dir / d);
    std::ofstream((dir / "scenes/main.json").string()) << R"({"objects": []})";
    return dir;
}

TEST(ModelContent, ABrokenModelIsANamedValidateError) {
    const auto dir = contentTree("stackrun_model_content");
    std::ofstream((dir / "models/bad.glb").string()) << "glTF? no";
    std::ofstream((dir / "templates/prop.json").string())
        << R"({"name": "prop", "components": [{"type": "Renderer", "mesh": "models/bad.glb"}]})";
    std::ofstream((dir / "templates/gone.json").string())
        << R"({"name": "gone", "components": [{"type": "Renderer", "mesh": "models/none.glb"}]})";
    std::ostringstream out;
    // The result is a status and not a count: two templates are wrong here and it is still 1.
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    const std::string text = out.str();
    EXPECT_NE(
        text.find("templates/prop.json: prop: Renderer.mesh: models/bad.glb: not a glTF 2.0 file"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("templates/gone.json: gone: Renderer.mesh: models/none.glb: missing file"),
              std::string::npos)
        << text;
    std::filesystem::remove_all(dir);
}

// One path rule for every reference: a model, a sound, a template or a scene named by a path that
// climbs out, starts at the root, or passes through a link leading out of the content directory
// is a named error, in the content check and when the game asks for it; a link that stays
// inside is a file like any other.
TEST(ContentPaths, AReferenceLeavingTheContentDirectoryIsANamedErrorWhateverIsThere) {
    namespace fs = std::filesystem;
    // The content directory sits one level down, so that its parent also belongs to this test.
    // Files can be placed outside the content there, and removing the parent at the end takes
    // everything with it.
    const auto dir = contentTree("stackrun_paths/content");
    const fs::path outside = dir.parent_path();
    // The files outside exist and are proper ones, so a refusal cannot be put down to a missing or
    // broken file.
    fs::copy_file(kModels + "crate.glb", outside / "x.glb");
    fs::copy_file(std::string(STACKRUN_SOURCE_DIR) + "/content/sounds/pickup.ogg",
                  outside / "x.ogg");
    fs::copy_file(kModels + "crate.glb", dir / "models/crate.glb");
    fs::create_directories(dir / "sounds");
    fs::create_symlink(outside / "x.glb", dir / "models/out.glb");
    fs::create_symlink(dir / "models/crate.glb", dir / "models/alias.glb");
    fs::create_symlink(outside / "x.ogg", dir / "sounds/out.ogg");
    // A link to a folder: the path through it ends in an ordinary file, and only a part in the
    // middle leads out.
    fs::create_symlink(outside, dir / "templates/outside");
    const auto prop = [&](const char* name, const std::string& mesh) {
        std::ofstream((dir / "templates" / (std::string(name) + ".json")).string())
            << R"({"name": ")" << name << R"(", "components": [{"type": "Renderer", "mesh": ")"
            << mesh << R"("}]})";
    };
    prop("up", "../x.glb");
    prop("root", (outside / "x.glb").string());
    prop("alias", "models/alias.glb");
    std::ofstream((outside / "t.json").string()) << R"({"name": "t"})";
    std::ostringstream out;
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    // The whole output is compared, so the alias, whose link stays inside, must not appear in it.
    // No template names models/out.glb, yet it is reported, without a field in front. The links
    // under sounds and templates bring no line here and are asked for directly below.
    EXPECT_EQ(out.str(),
              "templates/root.json: root: Renderer.mesh: path \"" + (outside / "x.glb").string() +
                  "\" is absolute: it must stay inside the content directory\n"
                  "templates/up.json: up: Renderer.mesh: path \"../x.glb\" leaves its directory "
                  "(\"..\"): it must stay inside the content directory\n"
                  "path \"models/out.glb\" leads out of the content directory through a link\n"
                  "3 errors\n");
    // The same refusals when the game asks.
    Content content(dir.string());
    std::string error;
    EXPECT_FALSE(content.sound("../x.ogg", &error));
    EXPECT_EQ(error,
              "path \"../x.ogg\" leaves its directory (\"..\"): it must stay inside the content "
              "directory");
    EXPECT_FALSE(content.sound("sounds/out.ogg", &error));
    EXPECT_EQ(error, "path \"sounds/out.ogg\" leads out of the content directory through a link");
    // The file is there, but a path that leaves the directory counts as not existing.
    EXPECT_FALSE(content.fileExists("../x.glb"));
    EXPECT_FALSE(content.fileExists("templates/outside/t.json"));
    std::vector<std::string> errors;
    EXPECT_FALSE(content.prefab("templates/outside/t.json", &errors));
    EXPECT_EQ(errors, std::vector<std::string>{"path \"templates/outside/t.json\" leads out of the "
                                               "content directory through a link"});
    EXPECT_TRUE(content.file("models/alias.glb")) << "a link that stays inside";
    World world;
    // The list still holds the template's error, and the count below is meant for the scene alone.
    errors.clear();
    EXPECT_FALSE(content.buildScene(world.scene, "../../x", errors));
    EXPECT_EQ(errors.size(), 1u);
    fs::remove_all(outside);
}

// A state whose clip the model lacks plays nothing: the content check names it.
TEST(ModelContent, AnAnimatorStateWhoseClipTheModelLacksIsANamedValidateError) {
    // The arm has the clips "Wave" and "Raise", so of the two states only "dance" names one it
    // lacks.
    const auto dir = contentTree("stackrun_model_clips");
    std::filesystem::copy_file(kModels + "arm.glb", dir / "models/arm.glb");
    std::filesystem::create_directories(dir / "data");
    std::ofstream((dir / "data/arm.json").string())
        << R"({"type": "AnimatorController", "fields": {"states": [
            {"name": "wave", "clip": "Wave"}, {"name": "dance", "clip": "Dance"}],
            "transitions": [{"to": "dance", "parameter": "animInt", "equals": 1},
                            {"to": "wave", "parameter": "animInt", "equals": 0}]}})";
    // The Animator is on the parent and the Renderer with the model on its child, so the check has
    // to look below the Animator's object to find whose clips to compare.
    std::ofstream((dir / "templates/arm.json").string())
        << R"({"name": "arm", "components": [{"type": "Animator", "controller": "data/arm.json"}],
              "children": [{"name": "body", "components": [
                  {"type": "Renderer", "mesh": "models/arm.glb"}]}]})";
    std::ostringstream out;
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    EXPECT_EQ(out.str(),
              "templates/arm.json: arm: Animator.controller: state \"dance\": models/arm.glb has "
              "no clip \"Dance\"\n1 error\n");
    std::filesystem::remove_all(dir);
}

// The authored limits: one model's size, and what the models of a template (with the templates
// it places) take together.
TEST(ModelContent, ModelsPastTheAuthoredLimitsAreNamedValidateErrors) {
    // The numbers sit between the files' sizes. One crate of 1944 bytes passes both limits, two
    // take 3888 and exceed the 3000 of a template, and the arm's 18884 exceed the 5000 of a model.
    const auto dir = contentTree("stackrun_model_limits");
    std::ofstream((dir / "limits.json").string())
        << R"({"modelBytes": 5000, "templateModelBytes": 3000})";
    std::filesystem::copy_file(kModels + "arm.glb", dir / "models/arm.glb");
    std::filesystem::copy_file(kModels + "crate.glb", dir / "models/crate.glb");
    // A second file with the same bytes: the two children name different paths, and both count
    // towards the sum.
    std::filesystem::copy_file(kModels + "crate.glb", dir / "models/crate2.glb");
    std::ofstream((dir / "templates/two.json").string()) << R"({"name": "two", "children": [
              {"name": "a", "components": [{"type": "Renderer", "mesh": "models/crate.glb"}]},
              {"name": "b", "components": [{"type": "Renderer", "mesh": "models/crate2.glb"}]}]})";
    std::ofstream((dir / "templates/one.json").string())
        << R"({"name": "one", "components": [{"type": "Renderer", "mesh": "models/crate.glb"}]})";
    // Has no model of its own. It gets the same 3888 bytes as two.json through the template it
    // places, and is reported separately.
    std::ofstream((dir / "templates/outer.json").string())
        << R"({"name": "outer", "children": [{"template": "templates/two.json"}]})";
    std::ostringstream out;
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    // The arm is reported although no template names it, and one.json, with a single crate, is not
    // mentioned.
    EXPECT_EQ(out.str(),
              "templates/outer.json: its models take 3888 bytes, more than the 3000 a scene or "
              "template may use (limits.json)\n"
              "templates/two.json: its models take 3888 bytes, more than the 3000 a scene or "
              "template may use (limits.json)\n"
              "models/arm.glb: 18884 bytes, more than the 5000 a model may have (limits.json)\n"
              "3 errors\n");
    std::filesystem::remove_all(dir);
}

// A count of 2^62 + 1 once wrapped round the bounds check and threw from the vertex array.
TEST(ModelContent, ACountPastEveryBufferIsANamedValidateError) {
    const auto dir = contentTree("stackrun_model_huge_count");
    std::filesystem::copy_file(kModels + "huge-count.glb", dir / "models/huge.glb");
    std::ostringstream out;
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    EXPECT_EQ(out.str(),
              "models/huge.glb: mesh \"Crate\": accessor runs past its buffer\n1 error\n");
    std::filesystem::remove_all(dir);
}

// A run reads a model at its first use, so a file that only looks like a model loads with the
// template and is logged, with its name, when the game first asks for it; the content check
// still refuses it as an error of the field that names it.
TEST(ModelContent, AModelIsReadAtItsFirstUseAndADamagedOneIsNamedThen) {
    const auto dir = contentTree("stackrun_model_first_use");
    std::ifstream in(kModels + "arm.glb", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string damaged = ss.str();
    // Bytes 0 to 19 are the file header and the JSON chunk's length and type. They stay as they
    // were, so the file passes for a model until its JSON is parsed.
    std::fill(damaged.begin() + 20, damaged.begin() + 40, '#');  // the JSON chunk, header intact
    std::ofstream((dir / "models/damaged.glb").string(), std::ios::binary) << damaged;
    std::filesystem::copy_file(kModels + "arm.glb", dir / "models/arm.glb");
    const auto prop = [&](const char* name, const char* model) {
        std::ofstream((dir / "templates" / (std::string(name) + ".json")).string())
            << R"({"name": ")" << name << R"(", "components": [{"type": "Renderer", "mesh": ")"
            << model << R"("}]})";
    };
    prop("arm", "models/arm.glb");
    prop("damaged", "models/damaged.glb");
    {
        // Lives in a block of its own, so the content and what it loaded are let go before the
        // content check runs and the directory is removed.
        auto content = std::make_shared<Content>(dir.string());
        // The pointer leads into the loaded template and is used after the local Prefab is gone,
        // so the test counts on content holding the template until the block ends. It is null if
        // the template failed to load or its first component is no Renderer.
        const auto renderer = [&](const char* path) {
            std::vector<std::string> errors;
            const Prefab p = content->prefab(path, &errors);
            EXPECT_TRUE(p && errors.empty()) << path << ": " << (errors.empty() ? "" : errors[0]);
            return p ? dynamic_cast<const Renderer*>(p.get()->objects[0].components[0].proto.get())
                     : nullptr;
        };
        const Renderer* arm = renderer("templates/arm.json");
        const Renderer* bad = renderer("templates/damaged.json");
        ASSERT_TRUE(arm && bad && engine::modelFileOf(*arm) && engine::modelFileOf(*bad));
        // Has to come before the first modelOf, which reads the model. ifAskedFor itself only
        // looks and starts no read.
        EXPECT_FALSE(engine::modelFileOf(*arm)->ifAskedFor()) << "nothing asked for it yet";
        // Capture starts before the damaged model is first asked for, since that is when its line
        // is written.
        Log::startCapture();
        ASSERT_TRUE(engine::modelOf(*arm));
        EXPECT_GE(engine::modelOf(*arm)->skeleton.find("hand"), 0);
        EXPECT_EQ(engine::modelFileOf(*arm)->ifAskedFor(), engine::modelOf(*arm).get());
        EXPECT_FALSE(engine::modelOf(*bad));
        // Asked a second time on purpose: the failure is remembered, so the line count below stays
        // at one.
        EXPECT_FALSE(engine::modelOf(*bad));
        const std::vector<std::string> lines = Log::stopCapture();
        ASSERT_EQ(lines.size(), 1u) << "one line, once";
        EXPECT_NE(lines[0].find("models/damaged.glb: not a glTF 2.0 file"), std::string::npos)
            << lines[0];
    }
    std::ostringstream out;
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    EXPECT_NE(out.str().find(
                  "templates/damaged.json: damaged: Renderer.mesh: models/damaged.glb: not a glTF"),
              std::string::npos)
        << out.str();
    // The undamaged arm, loaded the same way, must not be mentioned.
    EXPECT_EQ(out.str().find("arm.json"), std::string::npos) << out.str();
    std::filesystem::remove_all(dir);
}

TEST(PoseSteps, SamplingHitsTheKeysAndInterpolatesBetween) {
    Posed p;
    const int lower = p.joint("lower");
    const Clip& wave = *p.m->clip("Wave");
    struct Key {
        float time, degrees;
    };
    // Forced sampling writes a key a frame, so between keys the angle follows the authored curve.
    for (const Key k :
         {Key{0.f, 0.f}, Key{0.5f, 90.f}, Key{1.f, 0.f}, Key{-1.f, 0.f}, Key{5.f, 0.f}}) {
        // The times -1 and 5 lie outside the one-second clip and must give the 0 degrees of its
        // ends. All five samples go into the same poses, so each one has to overwrite the last.
        sampleClip(wave, k.time, p.local);
        EXPECT_NEAR(angleDeg(p.local[static_cast<std::size_t>(lower)].rotation), k.degrees, 0.5f)
            << k.time;
    }
    sampleClip(wave, 0.25f, p.local);
    const float quarter = angleDeg(p.local[static_cast<std::size_t>(lower)].rotation);
    // A straight line from 0 to 90 degrees would give 45 here. The wide band leaves room for the
    // authored easing but rules out a jump to either key.
    EXPECT_GT(quarter, 20.f);
    EXPECT_LT(quarter, 70.f);
}

TEST(PoseSteps, StepAndCubicChannelsFollowTheirRules) {
    Clip c;
    c.name = "made";
    // translation keys at 0 and 1 of x = 0 and 2: as step, as linear and as a cubic spline with
    // zero tangents (an ease-in-out: exactly half way at the middle, slower near the ends).
    c.times = {0.f, 1.f};
    // One channel on joint 0, with two keys to match c.times. The interpolation is switched in
    // place below, so the same keys go through all three rules.
    c.channels.push_back({0, ChannelPath::Translation, Interpolation::Step, 0, 2, 0});
    c.values = {0, 0, 0, 2, 0, 0};
    JointPose p;
    // Lets a single pose stand in for a whole skeleton. It has one element, so the channel may aim
    // at joint 0 and no other.
    std::span<JointPose> one(&p, 1);
    // A step holds the earlier key until the next one is reached, so at 0.9 x is still 0.
    sampleClip(c, 0.9f, one);
    EXPECT_FLOAT_EQ(p.translation.x, 0.f);
    c.channels[0].interpolation = Interpolation::Linear;
    // A quarter of the way from 0 to 2 is 0.5.
    sampleClip(c, 0.25f, one);
    EXPECT_FLOAT_EQ(p.translation.x, 0.5f);
    c.channels[0].interpolation = Interpolation::CubicSpline;
    // A cubic key stores three vectors: the tangent coming in, the value and the tangent going
    // out. That makes 9 floats a key and 18 in all, and the 2 at index 12 is the x of the second
    // key's value.
    c.values = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    sampleClip(c, 0.5f, one);
    EXPECT_NEAR(p.translation.x, 1.f, 1e-5f);
    // With zero tangents the share is 3t^2 - 2t^3. At a quarter that is 0.15625, so x is 0.3125,
    // behind the linear 0.5; at the middle it is one half, so x is 1.
    sampleClip(c, 0.25f, one);
    EXPECT_LT(p.translation.x, 0.5f);
}

TEST(PoseSteps, TwoBoneIkReachesWhatItCanAndStretchesTowardsTheRest) {
    Posed p;
    // The solver is handed the matrices as well as the local poses, so they must be filled before
    // the first solve.
    p.update();
    // Names a chain by its last joint: the middle is the parent of that joint and the root its
    // grandparent.
    const TwoBoneChain chain = TwoBoneChain::ending(p.m->skeleton, p.joint("hand"));
    ASSERT_EQ(chain.root, p.joint("upper"));
    ASSERT_EQ(chain.middle, p.joint("lower"));
    const glm::vec3 shoulder = jointAt(p.model, chain.root);
    // The arm starts out straight, so it has no bend of its own to follow. The pole lies to the +z
    // side and decides which way the elbow goes.
    const glm::vec3 pole(0.f, 1.f, 1.f);

    // About 1.34 from the shoulder, the root of the sum 0.64 + 1 + 0.16, and so within the 2 units
    // that the two bones reach together.
    const glm::vec3 reachable(0.8f, 1.f, 0.4f);
    solveTwoBone(p.m->skeleton, chain, reachable, &pole, 1.f, p.local, p.model);
    EXPECT_LT(glm::length(jointAt(p.model, chain.end) - reachable), 1e-3f);
    EXPECT_GT(jointAt(p.model, chain.middle).z, 0.f) << "the elbow bends towards the pole";
    EXPECT_NEAR(glm::length(jointAt(p.model, chain.middle) - shoulder), 1.f, 1e-4f)
        << "bones keep their length";

    // Out of reach: the arm points straight at it, at full length, and no further.
    const glm::vec3 far(5.f, 0.f, 0.f);
    // Starts from the pose the last solve left, not from rest. No pole is given: a fully stretched
    // arm has no elbow to aim.
    solveTwoBone(p.m->skeleton, chain, far, nullptr, 1.f, p.local, p.model);
    const glm::vec3 wrist = jointAt(p.model, chain.end);
    EXPECT_NEAR(glm::length(wrist - shoulder), 2.f, 1e-3f);
    // A cosine of 0.9999 allows less than one degree between the arm and the direction of the
    // target.
    EXPECT_GT(glm::dot(glm::normalize(wrist - shoulder), glm::normalize(far - shoulder)), 0.9999f);

    // Half weight lands between the clip's pose and the reach.
    Posed half;
    // A fresh arm at rest, because p is bent by now. The chain's joint numbers still fit, as both
    // come from the same file.
    half.update();
    solveTwoBone(half.m->skeleton, chain, reachable, &pole, 0.5f, half.local, half.model);
    const glm::vec3 w = jointAt(half.model, chain.end);
    // More than 0.05 away shows that the hand did not go all the way. The next line compares it
    // with the rest position (0, 2, 0), which it must have left towards the target.
    EXPECT_GT(glm::length(w - reachable), 0.05f);
    EXPECT_LT(glm::length(w - reachable), glm::length(glm::vec3(0.f, 2.f, 0.f) - reachable));
}

TEST(ModelContent, AnIkRigNamingWhatTheModelLacksIsANamedValidateError) {
    const auto dir = contentTree("stackrun_ik_content");
    std::filesystem::copy_file(kModels + "arm.glb", dir / "models/arm.glb");
    // Writes a template with the arm, the given effectors and a child "goal". Targets are paths
    // from the template's root, so the goal of a rig called good is "good/goal". Without the
    // Animator the rest of the template stays the same.
    const auto rig = [&](const std::string& name, const std::string& effectors,
                         bool animator = true) {
        std::ofstream((dir / ("templates/" + name + ".json")).string())
            << R"({"name": ")" << name
            << R"(", "components": [{"type": "Renderer", "mesh": "models/arm.glb"},)"
            << (animator ? R"({"type": "Animator"},)" : "")
            << R"({"type": "IkSolver", "effectors": [)" << effectors
            << R"(]}], "children": [{"name": "goal", "position": [1, 1, 0]}]})";
    };
    // The second effector has neither joint nor target and is still accepted: a target is demanded
    // of an effector that names a joint.
    rig("good",
        R"({"name": "rightHand", "joint": "hand", "target": "good/goal", "positionWeight": 1},
                   {"name": "body", "positionWeight": 1})");
    // Three mistakes in one template, to show that the check goes on after the first: a joint the
    // arm lacks, the root joint, which has nothing above it to bend, and a joint without a target.
    rig("joints", R"({"name": "a", "joint": "wrist", "target": "joints/goal"},
                     {"name": "b", "joint": "upper", "target": "joints/goal"},
                     {"name": "c", "joint": "hand"})");
    rig("target", R"({"name": "a", "joint": "hand", "target": "target/nowhere"})");
    rig("alone", R"({"name": "a", "joint": "hand", "target": "alone/goal"})", false);
    std::ostringstream out;
    EXPECT_EQ(validateContent(dir.string(), out), 1);
    const std::string text = out.str();
    // Each line is searched for by itself, so the order of the errors is left open.
    for (const char* line : {
             "templates/joints.json: joints: IkSolver.effectors[0].joint: models/arm.glb has no "
             "joint \"wrist\"",
             "templates/joints.json: joints: IkSolver.effectors[1].joint: \"upper\" in "
             "models/arm.glb has no parent "
             "and grandparent to bend",
             "templates/joints.json: joints: IkSolver.effectors[2].target: the effector of joint "
             "\"hand\" needs a "
             "target",
             "templates/target.json: target: IkSolver.effectors[0].target: no object "
             "\"target/nowhere\"",
             "templates/alone.json: alone: IkSolver: no Animator on the object bends its chains",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    EXPECT_EQ(text.find("good.json"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}
