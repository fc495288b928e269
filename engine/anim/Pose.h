#pragma once
// Animation steps over joint poses, each a plain function over arrays it is handed: sample a
// clip from its own keys, blend two poses, turn local poses into model-space matrices, bend a
// two-bone chain towards a target, and make the skinning palette. None of them allocates. The
// frame's animation runs the jobs of AnimJobs.h instead; these are what the clips' tracks are
// made from (sampleClip) and what the IK chains bend.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>

#include "engine/anim/Model.h"

namespace engine {

// Writes every channel of `clip` at `time` (clamped to the clip) into `pose`; joints the clip
// does not move keep what `pose` held.
void sampleClip(const Clip& clip, float time, std::span<JointPose> pose);

// out = a blended towards b by w (0 = a, 1 = b); out may be a or b.
void blendPoses(std::span<const JointPose> a, std::span<const JointPose> b, float w,
                std::span<JointPose> out);

// Model-space matrices of every joint (parents before children).
void localToModel(std::span<const int> parents, std::span<const JointPose> local,
                  std::span<glm::mat4> model);

struct TwoBoneChain {
    int root = -1, middle = -1, end = -1;  // joints: shoulder, elbow, wrist
    // The chain ending at `end` (its parent and grandparent); root -1 when too short.
    static TwoBoneChain ending(const Skeleton& s, int end);
};

// Turns the chain's root and middle so its end reaches `target` (model space), bending in the
// plane of `pole` when given (else the chain's current bend). A target out of reach leaves the
// chain straight along the line to it. `weight` blends the result with the pose it was given;
// then recomputes `model` for the whole skeleton.
void solveTwoBone(const Skeleton& s, const TwoBoneChain& c, const glm::vec3& target,
                  const glm::vec3* pole, float weight, std::span<JointPose> local,
                  std::span<glm::mat4> model);
// Turns the end joint so its model-space rotation moves towards `rotation` by `weight`.
void orientEnd(const Skeleton& s, const TwoBoneChain& c, const glm::quat& rotation, float weight,
               std::span<JointPose> local, std::span<glm::mat4> model);

// palette[e] = model[paletteJoints[e]] * inverseBind[e].
void skinningPalette(const Model& m, std::span<const glm::mat4> model,
                     std::span<glm::mat4> palette);

}  // namespace engine
