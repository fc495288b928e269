#include "engine/anim/Pose.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

glm::vec3 vec3At(const float* v) {
    return {v[0], v[1], v[2]};
}
glm::quat quatAt(const float* v) {
    return glm::quat(v[3], v[0], v[1], v[2]);
}  // stored x, y, z, w

glm::quat nlerp(const glm::quat& a, glm::quat b, float w) {
    if (glm::dot(a, b) < 0.f) b = -b;  // the short way round
    const glm::quat q = a * (1.f - w) + b * w;
    const float len = glm::length(q);
    return len > 0.f ? q / len : a;
}

template <class V>
V hermite(const V& p0, const V& m0, const V& p1, const V& m1, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (2.f * t3 - 3.f * t2 + 1.f) * p0 + (t3 - 2.f * t2 + t) * m0 +
           (-2.f * t3 + 3.f * t2) * p1 + (t3 - t2) * m1;
}

void samplePath(const Channel& c, const Clip& clip, float time, JointPose& out) {
    const float* times = clip.times.data() + c.firstKey;
    const float* values = clip.values.data() + c.firstValue;
    const int width = c.path == ChannelPath::Rotation ? 4 : 3;
    const bool cubic = c.interpolation == Interpolation::CubicSpline;
    const int stride = cubic ? 3 * width : width;
    const int valueOffset = cubic ? width : 0;  // cubic keys hold in-tangent, value, out-tangent
    const int n = static_cast<int>(c.keyCount);
    int k1 = static_cast<int>(std::upper_bound(times, times + n, time) - times);
    auto write = [&](const float* v) {
        if (c.path == ChannelPath::Rotation)
            out.rotation = glm::normalize(quatAt(v));
        else if (c.path == ChannelPath::Translation)
            out.translation = vec3At(v);
        else
            out.scale = vec3At(v);
    };
    if (k1 == 0 || n == 1) return write(values + valueOffset);
    if (k1 >= n) return write(values + (n - 1) * stride + valueOffset);
    const int k0 = k1 - 1;
    const float dt = times[k1] - times[k0];
    const float u = dt > 0.f ? (time - times[k0]) / dt : 0.f;
    const float* v0 = values + k0 * stride;
    const float* v1 = values + k1 * stride;
    if (c.interpolation == Interpolation::Step) return write(v0);
    if (cubic) {
        // value of k0, its out-tangent; value of k1, its in-tangent; tangents are per second.
        const float* p0 = v0 + width;
        const float* m0 = v0 + 2 * width;
        const float* m1 = v1;
        const float* p1 = v1 + width;
        if (c.path == ChannelPath::Rotation) {
            const glm::vec4 r = hermite(glm::vec4(p0[0], p0[1], p0[2], p0[3]),
                                        glm::vec4(m0[0], m0[1], m0[2], m0[3]) * dt,
                                        glm::vec4(p1[0], p1[1], p1[2], p1[3]),
                                        glm::vec4(m1[0], m1[1], m1[2], m1[3]) * dt, u);
            out.rotation = glm::normalize(glm::quat(r.w, r.x, r.y, r.z));
            return;
        }
        const glm::vec3 r = hermite(vec3At(p0), vec3At(m0) * dt, vec3At(p1), vec3At(m1) * dt, u);
        if (c.path == ChannelPath::Translation)
            out.translation = r;
        else
            out.scale = r;
        return;
    }
    if (c.path == ChannelPath::Rotation)
        out.rotation = glm::normalize(glm::slerp(quatAt(v0), quatAt(v1), u));
    else if (c.path == ChannelPath::Translation)
        out.translation = glm::mix(vec3At(v0), vec3At(v1), u);
    else
        out.scale = glm::mix(vec3At(v0), vec3At(v1), u);
}

glm::quat rotationBetween(glm::vec3 from, glm::vec3 to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf <= 1e-6f || lt <= 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    from /= lf;
    to /= lt;
    const float d = glm::dot(from, to);
    if (d < -0.99999f) {  // opposite: half a turn about any axis across them
        glm::vec3 axis = glm::cross(glm::vec3(1.f, 0.f, 0.f), from);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(glm::vec3(0.f, 1.f, 0.f), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.f + d, c.x, c.y, c.z));
}

// Rotation of a joint in model space, from the local rotations up its parent chain.
glm::quat modelRotation(const Skeleton& s, std::span<const JointPose> local, int j) {
    glm::quat q(1.f, 0.f, 0.f, 0.f);
    for (; j >= 0; j = s.parents[static_cast<std::size_t>(j)])
        q = local[static_cast<std::size_t>(j)].rotation * q;
    return q;
}

}  // namespace

void sampleClip(const Clip& clip, float time, std::span<JointPose> pose) {
    for (const Channel& c : clip.channels)
        if (c.joint >= 0 && static_cast<std::size_t>(c.joint) < pose.size() && c.keyCount > 0)
            samplePath(c, clip, time, pose[static_cast<std::size_t>(c.joint)]);
}

void blendPoses(std::span<const JointPose> a, std::span<const JointPose> b, float w,
                std::span<JointPose> out) {
    const std::size_t n = std::min({a.size(), b.size(), out.size()});
    for (std::size_t i = 0; i < n; ++i) {
        out[i].translation = glm::mix(a[i].translation, b[i].translation, w);
        out[i].rotation = nlerp(a[i].rotation, b[i].rotation, w);
        out[i].scale = glm::mix(a[i].scale, b[i].scale, w);
    }
}

void localToModel(std::span<const int> parents, std::span<const JointPose> local,
                  std::span<glm::mat4> model) {
    const std::size_t n = std::min({parents.size(), local.size(), model.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const JointPose& p = local[i];
        glm::mat4 m = glm::mat4_cast(p.rotation);
        m[0] *= p.scale.x;
        m[1] *= p.scale.y;
        m[2] *= p.scale.z;
        m[3] = glm::vec4(p.translation, 1.f);
        model[i] = parents[i] >= 0 ? model[static_cast<std::size_t>(parents[i])] * m : m;
    }
}

TwoBoneChain TwoBoneChain::ending(const Skeleton& s, int end) {
    TwoBoneChain c;
    if (end < 0 || end >= s.size()) return c;
    const int middle = s.parents[static_cast<std::size_t>(end)];
    const int root = middle >= 0 ? s.parents[static_cast<std::size_t>(middle)] : -1;
    if (root < 0) return c;
    c.root = root;
    c.middle = middle;
    c.end = end;
    return c;
}

void solveTwoBone(const Skeleton& s, const TwoBoneChain& c, const glm::vec3& target,
                  const glm::vec3* pole, float weight, std::span<JointPose> local,
                  std::span<glm::mat4> model) {
    if (c.root < 0 || weight <= 0.f) return;
    const auto at = [&](int j) { return glm::vec3(model[static_cast<std::size_t>(j)][3]); };
    const glm::vec3 a = at(c.root), b = at(c.middle), e = at(c.end);
    const float upper = glm::length(b - a), lower = glm::length(e - b);
    if (upper <= 1e-6f || lower <= 1e-6f) return;
    glm::vec3 toTarget = target - a;
    const float want = glm::length(toTarget);
    if (want <= 1e-6f) return;
    const glm::vec3 dir = toTarget / want;
    // Never quite straight, so the bend keeps its side; never shorter than the bones allow.
    const float reach =
        std::clamp(want, std::abs(upper - lower) + 1e-4f, (upper + lower) * 0.9999f);
    // The side the middle joint bends to: towards the pole, else where it bends now.
    glm::vec3 side = (pole ? *pole : b) - a;
    side -= dir * glm::dot(side, dir);
    if (glm::length(side) <= 1e-6f) {
        side = glm::cross(dir, glm::vec3(0.f, 1.f, 0.f));
        if (glm::length(side) <= 1e-6f) side = glm::cross(dir, glm::vec3(1.f, 0.f, 0.f));
    }
    side = glm::normalize(side);
    const float cosA = std::clamp(
        (upper * upper + reach * reach - lower * lower) / (2.f * upper * reach), -1.f, 1.f);
    const glm::vec3 newB = a + upper * (dir * cosA + side * std::sqrt(1.f - cosA * cosA));
    const glm::vec3 newE = a + dir * reach;

    const JointPose rootBefore = local[static_cast<std::size_t>(c.root)];
    const JointPose middleBefore = local[static_cast<std::size_t>(c.middle)];
    const int rootParent = s.parents[static_cast<std::size_t>(c.root)];
    const glm::quat parentRot =
        rootParent >= 0 ? modelRotation(s, local, rootParent) : glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::quat rootRot = parentRot * rootBefore.rotation;
    const glm::quat middleRot = rootRot * middleBefore.rotation;
    // Turn the root so the middle lands on newB, then the middle so the end lands on newE.
    const glm::quat qa = rotationBetween(b - a, newB - a);
    const glm::vec3 movedE = newB + qa * (e - b);
    const glm::quat qb = rotationBetween(movedE - newB, newE - newB);
    const glm::quat newRootRot = qa * rootRot;
    const glm::quat newMiddleRot = qb * qa * middleRot;
    JointPose& r = local[static_cast<std::size_t>(c.root)];
    JointPose& m = local[static_cast<std::size_t>(c.middle)];
    r.rotation =
        nlerp(rootBefore.rotation, glm::normalize(glm::inverse(parentRot) * newRootRot), weight);
    m.rotation = nlerp(middleBefore.rotation,
                       glm::normalize(glm::inverse(newRootRot) * newMiddleRot), weight);
    localToModel(s.parents, local, model);
}

void orientEnd(const Skeleton& s, const TwoBoneChain& c, const glm::quat& rotation, float weight,
               std::span<JointPose> local, std::span<glm::mat4> model) {
    if (c.root < 0 || weight <= 0.f) return;
    const glm::quat parentRot = modelRotation(s, local, c.middle);
    JointPose& e = local[static_cast<std::size_t>(c.end)];
    e.rotation = nlerp(e.rotation, glm::normalize(glm::inverse(parentRot) * rotation), weight);
    localToModel(s.parents, local, model);
}

void skinningPalette(const Model& m, std::span<const glm::mat4> model,
                     std::span<glm::mat4> palette) {
    const std::size_t n = std::min(m.paletteJoints.size(), palette.size());
    for (std::size_t e = 0; e < n; ++e)
        palette[e] = model[static_cast<std::size_t>(m.paletteJoints[e])] * m.inverseBind[e];
}

}  // namespace engine
