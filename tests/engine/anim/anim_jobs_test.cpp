// The animation jobs against the imported keys they replace, and the cooked model file: the
// hero's every clip at ten times, crossfades, clips the tracks must add keys to, cooked files
// read back, out of date or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <iterator>

#include "engine/anim/AnimJobs.h"
#include "engine/anim/CookedModel.h"
#include "engine/anim/Gltf.h"
#include "engine/anim/ModelFile.h"
#include "engine/anim/Pose.h"
#include "engine/app/EngineTypes.h"
#include "engine/data/Content.h"
#include "engine/data/Template.h"
#include "engine/look/Renderer.h"

using namespace engine;

namespace {

const std::string kHero = std::string(STACKRUN_SOURCE_DIR) + "/content/models/hero/hero.glb";
const std::string kArm = std::string(STACKRUN_SOURCE_DIR) + "/tests/data/models/arm.glb";

// A file that cannot be opened gives an empty vector here, not an error.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// EXPECT only records a failed import and the null pointer is still returned, so a caller has to
// assert on the result before it dereferences it.
std::shared_ptr<const Model> imported(const std::string& path) {
    std::string problem;
    auto m = importModel(path, problem);
    EXPECT_TRUE(m) << problem;
    return m;
}

// From the chord: an arc cosine of the dot product is blind below about 1e-3 in floats.
float angleBetween(const glm::quat& a, glm::quat b) {
    // q and -q are the same rotation. Without the flip, two equal rotations stored with opposite
    // signs would measure as a full turn.
    if (glm::dot(a, b) < 0.f) b = -b;
    const glm::vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    // For unit quaternions a turn of angle A leaves a chord of 2 sin(A/4), which this inverts. At
    // 90 degrees the chord is 0.765, its half 0.383, the arc sine 0.3927, and four times that is
    // 1.571 radians. The min keeps rounding from pushing asin past 1, where it gives NaN.
    return 4.f * std::asin(std::min(0.5f * glm::length(d), 1.f));
}

// The worst difference between two poses: translation or scale units, rotation radians.
float poseGap(std::span<const JointPose> want, std::span<const JointPose> got) {
    float worst = 0.f;
    // The loop runs over the wanted pose, so the other span must be at least as long; an empty
    // pose has a gap of 0.
    for (std::size_t j = 0; j < want.size(); ++j) {
        const glm::vec3 dt = glm::abs(want[j].translation - got[j].translation);
        const glm::vec3 ds = glm::abs(want[j].scale - got[j].scale);
        worst = std::max({worst, dt.x, dt.y, dt.z, ds.x, ds.y, ds.z,
                          angleBetween(want[j].rotation, got[j].rotation)});
    }
    return worst;
}

float matrixGap(std::span<const glm::mat4> want, std::span<const glm::mat4> got) {
    float worst = 0.f;
    for (std::size_t j = 0; j < want.size(); ++j)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                worst = std::max(worst, std::abs(want[j][c][r] - got[j][c][r]));
    return worst;
}

// What the frame's steps gave before the jobs: keys sampled per channel onto the rest pose,
// blended, then taken to model space and the palette one joint at a time.
struct Reference {
    const Model& m;
    std::vector<JointPose> local{m.skeleton.rest};
    // Sized from local, which therefore has to stay declared above it: members are initialized in
    // order of declaration.
    std::vector<glm::mat4> model = std::vector<glm::mat4>(local.size());
    std::vector<glm::mat4> palette = std::vector<glm::mat4>(m.paletteJoints.size());

    void sample(const Clip& c, float t) {
        // Starting again from rest keeps the last sample's values out of the joints and paths this
        // clip has no channel for.
        local = m.skeleton.rest;
        sampleClip(c, t, local);
    }
    // Works from whatever local holds, so sample, and the blend if there is one, must come first;
    // the palette in turn needs the model matrices made here.
    void finish() {
        localToModel(m.skeleton.parents, local, model);
        skinningPalette(m, model, palette);
    }
};

// The same through the jobs, into buffers made once.
struct Jobs {
    explicit Jobs(const Model& model) : m(model) {}
    const Model& m;
    std::uint32_t lanes = poseLanes(static_cast<std::uint32_t>(m.skeleton.size()));
    // The pose is one flat buffer of kPoseRows rows, each lanes floats long. The second buffer is
    // a copy of the first and so has the same size; it holds the other clip of a blend.
    std::vector<float> pose = std::vector<float>(kPoseRows * lanes), other = pose;
    std::vector<glm::mat4> model = std::vector<glm::mat4>(m.skeleton.rest.size());
    std::vector<glm::mat4> palette = std::vector<glm::mat4>(m.paletteJoints.size());
    std::vector<JointPose> local{m.skeleton.rest};
    // One cursor for each clip sampled side by side, since a cursor carries its place over from
    // one sample to the next.
    SamplingCursor cursor, otherCursor;

    // Expects pose to be filled already. A failed ASSERT leaves only this function, not the test
    // that called it, so the comparisons after it would still run, on buffers that were not
    // brought up to date.
    void finish() {
        // The inner parentheses are needed: the preprocessor would otherwise split the macro's
        // argument at the commas between the braces.
        ASSERT_TRUE((LocalToModelJob{m.skeleton.parents, pose, lanes, model}.run()));
        ASSERT_TRUE((SkinningJob{model, m.paletteJoints, m.inverseBind, palette}.run()));
        // Turns the rows back into one JointPose for each joint, the form poseGap compares with
        // the reference.
        unpackPose(pose, lanes, local);
    }
};

}  // namespace

TEST(AnimJobs, EveryHeroClipAtTenTimesPosesAsItsKeysDo) {
    const auto hero = imported(kHero);
    ASSERT_TRUE(hero && !hero->clips.empty());
    Reference ref{*hero};
    Jobs jobs(*hero);
    // The cursor is not reset between clips, so each later clip starts from where the one before
    // it left off.
    for (const Clip& clip : hero->clips) {
        ASSERT_FALSE(clip.tracks.empty()) << clip.name;
        // Forward as a playing clip goes, then back and forth, each from the cursor it left.
        std::vector<float> times;
        // Dividing by 9 and not 10 puts the first sample at the start and the last at the end: a
        // clip of 1.8 s is sampled every 0.2 s from 0 to 1.8.
        for (int i = 0; i < 10; ++i) times.push_back(clip.duration * static_cast<float>(i) / 9.f);
        // Besides the jumps, -0.5 and one second past the end check that times outside the clip
        // are treated as the keys treat them.
        std::vector<float> shuffled = {times[7], times[2], times[9], times[0],           times[5],
                                       -0.5f,    times[3], times[8], clip.duration + 1.f};
        times.insert(times.end(), shuffled.begin(), shuffled.end());
        for (float t : times) {
            ref.sample(clip, t);
            ref.finish();
            ASSERT_TRUE((SamplingJob{&clip.tracks, t, &jobs.cursor, jobs.pose}.run()));
            jobs.finish();
            // The local pose shows a joint's own error; the model matrices below also show errors
            // that add up along a chain of parents.
            EXPECT_LT(poseGap(ref.local, jobs.local), 1e-3f) << clip.name << " at " << t;
            EXPECT_LT(matrixGap(ref.model, jobs.model), 1e-3f) << clip.name << " at " << t;
            EXPECT_LT(matrixGap(ref.palette, jobs.palette), 1e-3f) << clip.name << " at " << t;
        }
    }
}

TEST(AnimJobs, TwoHeroClipsBlendAsTheirKeysDo) {
    const auto hero = imported(kHero);
    ASSERT_TRUE(hero);
    const Clip& run = *hero->clip("Run");
    const Clip& idle = *hero->clip("Idle");
    Reference ref{*hero};
    Jobs jobs(*hero);
    for (float w : {0.f, 0.3f, 0.75f, 1.f}) {
        const float t = 0.4f;
        ref.sample(idle, t);
        // A copy, because sampling the second clip overwrites ref.local.
        const std::vector<JointPose> from = ref.local;
        ref.sample(run, t);
        blendPoses(from, ref.local, w, ref.local);
        ref.finish();
        ASSERT_TRUE((SamplingJob{&idle.tracks, t, &jobs.otherCursor, jobs.other}.run()));
        ASSERT_TRUE((SamplingJob{&run.tracks, t, &jobs.cursor, jobs.pose}.run()));
        // The result goes into the buffer that is also the second input, so this covers blending
        // in place, as the reference call above does.
        ASSERT_TRUE((BlendingJob{jobs.other, jobs.pose, w, jobs.lanes, jobs.pose}.run()));
        jobs.finish();
        EXPECT_LT(poseGap(ref.local, jobs.local), 1e-3f) << w;
        EXPECT_LT(matrixGap(ref.palette, jobs.palette), 1e-3f) << w;
    }
}

TEST(AnimJobs, TracksKeepStepsSplinesAndWideTurnsAndRanges) {
    // One joint: x steps from 0 to 2 at 0.5, y follows a spline with zero tangents 0 -> 1, z
    // moves 400 units (too far for 16-bit steps of 1e-4); its rotation turns 170 degrees between
    // two keys, where a straight mix of them strays far from the slerp.
    Skeleton sk;
    sk.names = {"j"};
    sk.parents = {-1};
    sk.rest = {JointPose{}};
    Clip c;
    // All three channels share this array: entries 0 to 2 belong to the translation, 3 and 4 to
    // the scale, 5 and 6 to the rotation. Each channel below gives its first time, its number of
    // keys and its first value.
    c.times = {0.f, 0.5f, 1.f, 0.f, 1.f, 0.f, 1.f};
    c.channels.push_back({0, ChannelPath::Translation, Interpolation::Step, 0, 3, 0});
    c.values = {0, 0, 0, 2, 0, 0, 2, 0, 0};
    // Its values start at 9, after three translation keys of three floats.
    c.channels.push_back({0, ChannelPath::Scale, Interpolation::CubicSpline, 3, 2, 9});
    // A spline key holds an in-tangent, a value and an out-tangent, three floats each, so two keys
    // take 18 floats and the rotation starts at 27. Scale x stays at 1, y goes from 1 to 3 and z
    // from 1 to 400.
    c.values.insert(c.values.end(), {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 3, 400, 0, 0, 0});
    c.channels.push_back({0, ChannelPath::Rotation, Interpolation::Linear, 5, 2, 27});
    const glm::quat turned = glm::angleAxis(glm::radians(170.f), glm::vec3(0.f, 1.f, 0.f));
    // Stored as x, y, z, w, the first key being no rotation. A quarter of the way along, slerp
    // gives 42.5 degrees while a normalized straight mix gives about 35.8, a gap of 0.12 radians
    // against the 1e-3 allowed below.
    c.values.insert(c.values.end(), {0, 0, 0, 1, turned.x, turned.y, turned.z, turned.w});
    c.duration = 1.f;
    const ClipTracks tracks = buildClipTracks(c, sk);
    // Sixteen bits in steps of 1e-4 span about 6.5 units: the translation's range of 2 fits, the
    // scale's does not.
    EXPECT_TRUE(tracks.scales.wide) << "a 400-unit range keeps its floats";
    EXPECT_FALSE(tracks.translations.wide);
    std::vector<float> pose(kPoseRows * tracks.lanes);
    SamplingCursor cursor;
    for (int i = 0; i <= 200; ++i) {
        const float t = static_cast<float>(i) / 200.f;
        // The second time is the last float before the step, where x must still be 0. Going back
        // to it after every t also moves the cursor both ways.
        for (float at : {t, std::nextafter(0.5f, 0.f)}) {
            std::vector<JointPose> want = sk.rest, got = sk.rest;
            sampleClip(c, at, want);
            ASSERT_TRUE((SamplingJob{&tracks, at, &cursor, pose}.run()));
            unpackPose(pose, tracks.lanes, got);
            EXPECT_LT(poseGap(want, got), 1e-3f) << at;
        }
    }
}

TEST(AnimJobs, JobsRefuseSpansThatDoNotFit) {
    const auto hero = imported(kHero);
    ASSERT_TRUE(hero);
    Jobs jobs(*hero);
    const ClipTracks& t = hero->clips[0].tracks;
    // One float short of what the clip's lanes need, the smallest misfit there is.
    std::vector<float> small(kPoseRows * t.lanes - 1);
    EXPECT_FALSE((SamplingJob{&t, 0.f, nullptr, small}.run()));
    EXPECT_FALSE((SamplingJob{nullptr, 0.f, nullptr, jobs.pose}.run()));
    EXPECT_FALSE((BlendingJob{small, jobs.pose, 0.5f, jobs.lanes, jobs.pose}.run()));
    std::vector<int> loop = hero->skeleton.parents;
    // A joint's model matrix is built on its parent's, so a joint that names itself would read its
    // own unfinished matrix.
    loop[1] = 1;  // its own parent
    EXPECT_FALSE((LocalToModelJob{loop, jobs.pose, jobs.lanes, jobs.model}.run()));
    std::vector<int> far = hero->paletteJoints;
    // One past the last valid index: with 50 matrices, 0 to 49 can be named and 50 cannot.
    far[0] = static_cast<int>(jobs.model.size());
    EXPECT_FALSE((SkinningJob{jobs.model, far, hero->inverseBind, jobs.palette}.run()));
}

TEST(CookedModel, ReadsBackWhatWasCooked) {
    for (const std::string& path : {kHero, kArm}) {
        const auto m = imported(path);
        ASSERT_TRUE(m);
        const std::vector<std::uint8_t> cooked = cookModel(*m, bytesOf(path));
        std::string problem;
        const auto back = parseCookedModel(cooked, problem);
        ASSERT_TRUE(back) << problem;
        // Cooking the model that was read back must give the same bytes, which covers all that the
        // cook writes without naming each field. It relies on equal models cooking to equal bytes.
        EXPECT_EQ(cookModel(*back, bytesOf(path)), cooked) << path;
        EXPECT_EQ(back->skeleton.names, m->skeleton.names);
        ASSERT_EQ(back->parts.size(), m->parts.size());
        EXPECT_EQ(back->parts[0].vertices.size(), m->parts[0].vertices.size());
        EXPECT_EQ(std::memcmp(back->parts[0].vertices.data(), m->parts[0].vertices.data(),
                              m->parts[0].vertices.size() * sizeof(ModelVertex)),
                  0);
        EXPECT_EQ(back->posed, m->posed);
        EXPECT_EQ(back->clips.size(), m->clips.size());
        EXPECT_TRUE(back->clips.empty() || back->clips[0].channels.empty()) << "tracks only";
    }
}

TEST(CookedModel, ADamagedFileIsRefusedWithItsProblemNamed) {
    const auto m = imported(kArm);
    ASSERT_TRUE(m);
    const std::vector<std::uint8_t> cooked = cookModel(*m, bytesOf(kArm));
    std::string problem;
    // Every shortened file, and every byte of the head and a spread of the rest turned over.
    for (std::size_t n = 0; n < cooked.size(); n += (n < 256 ? 1 : 7)) {
        std::vector<std::uint8_t> cut(cooked.begin(), cooked.begin() + static_cast<long>(n));
        EXPECT_FALSE(parseCookedModel(cut, problem)) << n;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the problem begins with the prefix.
        EXPECT_EQ(problem.rfind("cooked model: ", 0), 0u) << problem;
    }
    for (std::size_t at = 0; at < cooked.size(); at += (at < 512 ? 1 : 13))
        for (std::uint8_t flip : {std::uint8_t{0xff}, std::uint8_t{0x80}}) {
            std::vector<std::uint8_t> bad = cooked;
            // 0xff turns over all eight bits and 0x80 only the top one: a 5 becomes 250 or 133.
            bad[at] ^= flip;
            // A changed byte may still leave a readable file, so success is no failure here, as
            // long as no index points past its part's vertices.
            if (auto read = parseCookedModel(bad, problem)) {
                // What still reads is whole: its arrays agree with one another.
                for (const ModelPart& p : read->parts)
                    for (std::uint32_t i : p.indices) ASSERT_LT(i, p.vertices.size());
            } else {
                EXPECT_FALSE(problem.empty());
            }
        }
    std::vector<std::uint8_t> longer = cooked;
    longer.push_back(0);
    EXPECT_FALSE(parseCookedModel(longer, problem));
    EXPECT_EQ(problem, "cooked model: bytes past its end");
    std::vector<std::uint8_t> other = cooked;
    other[8] = 99;  // the version
    EXPECT_FALSE(parseCookedModel(other, problem));
    EXPECT_NE(problem.find("another version"), std::string::npos) << problem;
}

TEST(CookedModel, TheGameReadsTheCookedFileTheCheckComparesItAndAModelLoadsWithoutOne) {
    const auto dir = std::filesystem::temp_directory_path() / "stackrun-cooked-test";
    // A failed ASSERT returns before the cleanup at the end, and copy_file throws if the target
    // exists, so leftovers of an earlier run go first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string glb = (dir / "arm.glb").string();
    std::filesystem::copy_file(kArm, glb);
    std::string problem, warning;
    // Reads the disk anew at each call, so its answer follows the files as the steps below change
    // them.
    const auto whole = [&] { return loadModelFile(glb, "arm.glb", FileRead::Whole, problem); };

    // No cooked file: the model file is read.
    auto plain = readModel(glb, problem, warning);
    ASSERT_TRUE(plain) << problem;
    // Channels tell the two sources apart: an import keeps the clip's keys, a cooked file carries
    // only tracks.
    EXPECT_FALSE(plain->clips[0].channels.empty()) << "imported";
    EXPECT_TRUE(whole()) << problem;

    // Its cooked file: read from there, and the check finds it current.
    const auto m = imported(glb);
    const std::vector<std::uint8_t> cooked = cookModel(*m, bytesOf(glb));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next read.
    std::ofstream(cookedPathOf(glb), std::ios::binary)
        .write(reinterpret_cast<const char*>(cooked.data()), static_cast<long>(cooked.size()));
    auto fromCooked = readModel(glb, problem, warning);
    ASSERT_TRUE(fromCooked) << problem;
    EXPECT_TRUE(fromCooked->clips[0].channels.empty()) << "from the cooked file";
    // The model still goes by the model file's path, not the cooked file's.
    EXPECT_EQ(fromCooked->file, glb);
    EXPECT_TRUE(whole()) << problem;

    // A model file edited after its cook: the game passes the cooked file over, the check fails.
    std::vector<std::uint8_t> edited = bytesOf(glb);
    edited.push_back(' ');  // glTF allows padding past the chunks
    std::ofstream(glb, std::ios::binary)
        .write(reinterpret_cast<const char*>(edited.data()), static_cast<long>(edited.size()));
    // Emptied so that the text looked for below can only come from this read.
    warning.clear();
    auto passedOver = readModel(glb, problem, warning);
    ASSERT_TRUE(passedOver) << problem;
    EXPECT_FALSE(passedOver->clips[0].channels.empty());
    EXPECT_NE(warning.find("another version of the model file"), std::string::npos) << warning;
    EXPECT_FALSE(whole());
    EXPECT_NE(problem.find("cooked file is out of date"), std::string::npos) << problem;

    // Shipped cooked only: it still loads.
    std::filesystem::remove(glb);
    std::ofstream(cookedPathOf(glb), std::ios::binary)
        .write(reinterpret_cast<const char*>(cooked.data()), static_cast<long>(cooked.size()));
    EXPECT_TRUE(readModel(glb, problem, warning)) << problem;
    EXPECT_TRUE(loadModelFile(glb, "arm.glb", FileRead::Check, problem)) << problem;
    EXPECT_TRUE(whole()) << problem;
    std::filesystem::remove_all(dir);
}

TEST(CookedModel, ATemplateNamesAModelShippedOnlyAsItsCookedFile) {
    const auto dir = std::filesystem::temp_directory_path() / "stackrun-cooked-only-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "models");
    std::filesystem::create_directories(dir / "templates");
    const auto m = imported(kArm);
    ASSERT_TRUE(m);
    const std::vector<std::uint8_t> cooked = cookModel(*m, bytesOf(kArm));
    // Only the cooked file is written; models/arm.glb itself never exists in this directory.
    std::ofstream(cookedPathOf((dir / "models/arm.glb").string()), std::ios::binary)
        .write(reinterpret_cast<const char*>(cooked.data()), static_cast<long>(cooked.size()));
    // Two templates that differ only in the model they name: "arm" gives the mesh models/arm.glb,
    // "gone" a model with no file of either kind.
    for (const char* name : {"arm", "gone"})
        std::ofstream((dir / "templates" / (std::string(name) + ".json")).string())
            << R"({"name": "prop", "components": [{"type": "Renderer", "mesh": "models/)" << name
            << R"(.glb"}]})";
    // Has to come before the templates are read, so that the type name "Renderer" is known.
    registerEngineTypes();
    Content content(dir.string());
    std::vector<std::string> errors;
    const Prefab p = content.prefab("templates/arm.json", &errors);
    ASSERT_TRUE(p && errors.empty()) << (errors.empty() ? "" : errors[0]);
    const auto* r = dynamic_cast<const Renderer*>(p.get()->objects[0].components[0].proto.get());
    ASSERT_TRUE(r && engine::modelOf(*r));
    // Joint 0 is a valid answer, so the test is for 0 or more and not for a nonzero index.
    EXPECT_GE(engine::modelOf(*r)->skeleton.find("hand"), 0);
    // Neither the file nor a cooked one: missing, as before.
    EXPECT_FALSE(content.prefab("templates/gone.json", &errors));
    ASSERT_FALSE(errors.empty());
    // errors was empty after the first template, so its last entry comes from this one.
    EXPECT_NE(errors.back().find("models/gone.glb: missing file"), std::string::npos)
        << errors.back();
    std::filesystem::remove_all(dir);
}
