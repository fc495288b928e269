// A crowd's animation on the CPU: ten characters of 40 joints, each sampling its clip, fading
// from its last pose, bending one IK chain and filling its skinning palette every frame; and the
// jobs alone, two clips blended into model space and the palette, beside the same work done the
// way it was before the jobs (a search per channel, one joint at a time), for comparison.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "engine/anim/AnimJobs.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IkSolver.h"
#include "engine/anim/ModelFile.h"
#include "engine/anim/Pose.h"
#include "engine/app/World.h"
#include "engine/look/Renderer.h"

using namespace engine;

namespace {

constexpr int kJoints = 40;
constexpr int kKeys = 31;  // a second at 30 keys a second, as the exporter samples

// A spine of 10 joints with three limbs of 10 branching off it, every joint turning and moving
// on its own keys over a one-second clip; one skin entry per joint.
std::shared_ptr<Model> makeCharacter() {
    auto m = std::make_shared<Model>();
    m->posed = true;
    for (int j = 0; j < kJoints; ++j) {
        const int parent = j == 0 ? -1 : (j % 10 == 0 ? 4 : j - 1);
        std::string name = std::to_string(j);
        name.insert(name.begin(), 'j');
        m->skeleton.names.push_back(std::move(name));
        m->skeleton.parents.push_back(parent);
        JointPose rest;
        rest.translation = {0.f, 0.2f, 0.f};
        m->skeleton.rest.push_back(rest);
        m->paletteJoints.push_back(j);
        m->inverseBind.emplace_back(1.f);
    }
    for (const char* name : {"Run", "Wave"}) {
        Clip c;
        c.name = name;
        c.duration = 1.f;
        for (int k = 0; k < kKeys; ++k) c.times.push_back(static_cast<float>(k) / (kKeys - 1));
        for (int j = 0; j < kJoints; ++j) {
            for (ChannelPath p : {ChannelPath::Translation, ChannelPath::Rotation}) {
                Channel ch;
                ch.joint = j;
                ch.path = p;
                ch.keyCount = kKeys;
                ch.firstValue = static_cast<std::uint32_t>(c.values.size());
                for (int k = 0; k < kKeys; ++k) {
                    const float a = 0.3f * std::sin(static_cast<float>(k + j) * 0.2f);
                    if (p == ChannelPath::Rotation) {
                        const glm::quat q = glm::angleAxis(a, glm::vec3(1.f, 0.f, 0.f));
                        c.values.insert(c.values.end(), {q.x, q.y, q.z, q.w});
                    } else {
                        c.values.insert(c.values.end(), {0.f, 0.2f + 0.01f * a, 0.f});
                    }
                }
                c.channels.push_back(ch);
            }
        }
        m->clips.push_back(std::move(c));
    }
    ModelPart part;
    part.vertices.resize(3);
    part.indices = {0, 1, 2};
    m->parts.push_back(part);
    buildClipTracks(*m);
    return m;
}

void BM_Animate10Characters40Joints(benchmark::State& state) {
    World world;
    auto model = makeCharacter();
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->states = {{"run", "Run", true, 1.f, 0.f, {}}, {"wave", "Wave", true, 1.f, 0.f, {}}};
    ctrl->transitions = {{"run", "wave", "animInt", 1, false, 0.3f},
                         {"wave", "run", "animInt", 0, false, 0.3f}};
    std::vector<Animator*> crowd;
    Object& goal = world.scene.create("goal");
    goal.node().setLocalPosition({0.5f, 1.5f, 0.5f});
    for (int i = 0; i < 10; ++i) {
        Object& o = world.scene.create("character");
        o.node().setLocalPosition({static_cast<float>(i), 0.f, 0.f});
        auto& r = o.add<Renderer>();
        r.mesh.name = "character.glb";
        r.mesh.data = std::make_shared<ModelFile>(model, "character.glb");
        auto& a = o.add<Animator>();
        a.controller = ctrl;
        IkEffector e;
        e.name = "rightHand";
        e.joint = "j29";
        e.target = &goal;
        e.positionWeight = 0.5f;
        o.add<IkSolver>().effectors.push_back(e);
        crowd.push_back(&a);
    }
    const float dt = 1.f / 60.f;
    int frame = 0;
    for (auto _ : state) {
        // Every character changes state twice a second, so a crossfade is usually running.
        if (++frame % 30 == 0)
            for (Animator* a : crowd) a->setAnimInt(1 - a->getInteger("animInt"));
        for (Animator* a : crowd) a->advance(dt);
        // The renderer reads every palette; that is when a pose is worked out.
        for (Animator* a : crowd) benchmark::DoNotOptimize(a->palette().data());
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Animate10Characters40Joints);

constexpr int kCrowd = 10;

// Each character's own buffers and clip cursors, made once; it plays the two clips half a
// second apart and blends them by a weight that sweeps.
struct Character {
    explicit Character(const Model& model) : m(model) {}
    const Model& m;
    std::uint32_t lanes = poseLanes(kJoints);
    std::vector<float> a = std::vector<float>(kPoseRows * lanes), b = a;
    std::vector<glm::mat4> model = std::vector<glm::mat4>(kJoints);
    std::vector<glm::mat4> palette = std::vector<glm::mat4>(kJoints);
    SamplingCursor cursorA, cursorB;
    std::vector<JointPose> localA = m.skeleton.rest, localB = localA;
};

template <class Frame>
void blendCrowd(benchmark::State& state, Frame frame) {
    auto m = makeCharacter();
    std::vector<Character> crowd;
    for (int i = 0; i < kCrowd; ++i) crowd.emplace_back(*m);
    float time = 0.f;
    for (auto _ : state) {
        time += 1.f / 60.f;
        for (int i = 0; i < kCrowd; ++i) {
            Character& c = crowd[static_cast<std::size_t>(i)];
            const float t = std::fmod(time + 0.1f * static_cast<float>(i), 1.f);
            const float w = 0.5f + 0.5f * std::sin(time + static_cast<float>(i));
            frame(c, t, std::fmod(t + 0.5f, 1.f), w);
            benchmark::DoNotOptimize(c.palette.data());
        }
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BlendTwoClips10Characters40Joints(benchmark::State& state) {
    blendCrowd(state, [](Character& c, float ta, float tb, float w) {
        SamplingJob{&c.m.clips[0].tracks, ta, &c.cursorA, c.a}.run();
        SamplingJob{&c.m.clips[1].tracks, tb, &c.cursorB, c.b}.run();
        BlendingJob{c.a, c.b, w, c.lanes, c.a}.run();
        LocalToModelJob{c.m.skeleton.parents, c.a, c.lanes, c.model}.run();
        SkinningJob{c.model, c.m.paletteJoints, c.m.inverseBind, c.palette}.run();
    });
}
BENCHMARK(BM_BlendTwoClips10Characters40Joints);

void BM_BlendTwoClipsByKeys10Characters40Joints(benchmark::State& state) {
    blendCrowd(state, [](Character& c, float ta, float tb, float w) {
        std::copy(c.m.skeleton.rest.begin(), c.m.skeleton.rest.end(), c.localA.begin());
        std::copy(c.m.skeleton.rest.begin(), c.m.skeleton.rest.end(), c.localB.begin());
        sampleClip(c.m.clips[0], ta, c.localA);
        sampleClip(c.m.clips[1], tb, c.localB);
        blendPoses(c.localA, c.localB, w, c.localA);
        localToModel(c.m.skeleton.parents, c.localA, c.model);
        skinningPalette(c.m, c.model, c.palette);
    });
}
BENCHMARK(BM_BlendTwoClipsByKeys10Characters40Joints);

}  // namespace
