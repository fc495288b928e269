#pragma once
// The per-frame animation jobs: each a struct of the spans it reads and writes and a run() that
// checks them (false, writing nothing, when they do not fit) and allocates nothing. Poses are
// structures of arrays: ten rows (translation x, y, z; rotation x, y, z, w; scale x, y, z) of
// `lanes` floats each, lanes being the joints rounded up to four (poseLanes), so every step
// works on four joints at a time in code the compiler turns into vector instructions.
#include <cstdint>
#include <glm/glm.hpp>
#include <span>

#include "engine/anim/ClipTracks.h"
#include "engine/anim/Model.h"

namespace engine {

constexpr std::uint32_t kPoseRows = 10;
enum PoseRow : std::uint32_t { Tx, Ty, Tz, Qx, Qy, Qz, Qw, Sx, Sy, Sz };

// Where a playing clip was last sampled: a frame moves on from there instead of searching.
struct SamplingCursor {
    const ClipTracks* tracks = nullptr;
    std::uint32_t row = 0;
};

// The clip's pose at `time` (clamped to its keys) into `output`.
struct SamplingJob {
    const ClipTracks* tracks = nullptr;
    float time = 0.f;
    SamplingCursor* cursor = nullptr;  // optional; without one each run searches
    std::span<float> output;           // kPoseRows × tracks->lanes

    bool run() const;
};

// output = a blended towards b by weight (0: a, 1: b), rotations the short way; output may be
// a or b.
struct BlendingJob {
    std::span<const float> a, b;
    float weight = 0.f;
    std::uint32_t lanes = 0;
    std::span<float> output;

    bool run() const;
};

// Model-space matrices of the first `parents.size()` joints (a parent before its children).
struct LocalToModelJob {
    std::span<const int> parents;
    std::span<const float> local;  // kPoseRows × lanes
    std::uint32_t lanes = 0;
    std::span<glm::mat4> output;

    bool run() const;
};

// output[e] = model[joints[e]] * inverseBind[e]: the skinning palette.
struct SkinningJob {
    std::span<const glm::mat4> model;
    std::span<const int> joints;
    std::span<const glm::mat4> inverseBind;
    std::span<glm::mat4> output;

    bool run() const;
};

// Between joint poses and their structure of arrays (lanes past the joints stay as they are).
void packPose(std::span<const JointPose> poses, std::uint32_t lanes, std::span<float> out);
void unpackPose(std::span<const float> soa, std::uint32_t lanes, std::span<JointPose> out);

// The clip's tracks at `time` into joint poses, searching for the row: for tools and tests.
void sampleTracks(const ClipTracks& tracks, float time, std::span<JointPose> out);

}  // namespace engine
