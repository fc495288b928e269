/*
 * Turns a clip's stored keys into the matrices that skin a mesh, one job after another.
 * Animator::pose() runs them in order: SamplingJob unpacks and mixes two key rows into a pose,
 * BlendingJob mixes that with the pose fading out, LocalToModelJob walks the joints down from
 * their roots, and SkinningJob applies the inverse bind matrices. The first three index a pose as
 * row * lanes + joint, so they must agree on lanes and on the order of PoseRow. Nothing is kept
 * here between frames: the one thing carried over is the caller's SamplingCursor, which
 * findTrackRow() reads and moves on.
 */
#include "engine/anim/AnimJobs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Rotations are stored as 16-bit integers with 32767 for 1, so 16384 unpacks to about 0.5.
constexpr float kRotationUnit = 1.f / 32767.f;

// The row at or before `time` and the weight of the next one; a cursor moves forward from
// where the last frame left it, a few rows at most, and searches only when time went back
// (a loop starting again) or jumped far ahead.
std::uint32_t findTrackRow(const ClipTracks& t, float time, SamplingCursor* cursor, float& u) {
    // The times must ascend, since both the walk and the binary search rely on it.
    const float* times = t.times.data();
    const auto rows = static_cast<std::uint32_t>(t.times.size());
    // Without a cursor, or with one left by another clip, r starts at rows, which is no row and so
    // forces the search below.
    std::uint32_t r = cursor && cursor->tracks == &t ? cursor->row : rows;
    if (r >= rows || time < times[r]) {
        // upper_bound finds the first key after time, so the row wanted is one before it. With
        // keys 0, 0.1 and 0.2, time 0.15 finds index 2 and gives row 1, with u = 0.5 further down.
        // A time before the first key finds 0 and stays on row 0.
        r = static_cast<std::uint32_t>(std::upper_bound(times, times + rows, time) - times);
        r = r > 0 ? r - 1 : 0;
    } else {
        for (int steps = 0; r + 1 < rows && times[r + 1] <= time; ++steps, ++r)
            if (steps == 8) {
                // The loop condition has just shown that key r + 1 is not past time, so this
                // search ends beyond r + 1 and taking one off never moves back.
                r = static_cast<std::uint32_t>(std::upper_bound(times + r, times + rows, time) -
                                               times) -
                    1;
                break;
            }
    }
    if (cursor) *cursor = {&t, r};
    u = 0.f;
    // On the last row, or before the first key, u stays 0, which holds the end key instead of
    // extrapolating.
    if (r + 1 < rows && time > times[r]) {
        const float dt = times[r + 1] - times[r];
        u = dt > 0.f ? std::min((time - times[r]) / dt, 1.f) : 0.f;
    }
    return r;
}

// Each stored number counts steps from its track's own base. With base 2, step 0.5, stored 4 and 6
// and u = 0.5, the two values are 4 and 5 and the result 4.5. The rows a and b may be the same
// one, but out must not overlap an input because of __restrict.
template <class T>
void lerpTrackRows(const T* __restrict a, const T* __restrict b, const float* __restrict base,
                   const float* __restrict step, float u, float* __restrict out, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        const float va = base[i] + static_cast<float>(a[i]) * step[i];
        const float vb = base[i] + static_cast<float>(b[i]) * step[i];
        out[i] = va + (vb - va) * u;
    }
}

void sampleVec3Tracks(const Vec3Tracks& p, std::uint32_t row, float u, std::uint32_t lanes,
                      float* out) {
    const std::uint32_t n = 3 * lanes;
    // A path with one row is constant and has no row for each key, so the clip's row must not
    // index it. On the last row rb falls back to ra, which keeps the read inside the array.
    const std::uint32_t ra = p.rows > 1 ? row : 0;
    const std::uint32_t rb = p.rows > 1 && row + 1 < p.rows ? row + 1 : ra;
    if (p.wide)
        lerpTrackRows(p.floats.data() + ra * n, p.floats.data() + rb * n, p.base.data(),
                      p.step.data(), u, out, n);
    else
        lerpTrackRows(p.steps.data() + ra * n, p.steps.data() + rb * n, p.base.data(),
                      p.step.data(), u, out, n);
}

void normalizeRotations(float* __restrict x, float* __restrict y, float* __restrict z,
                        float* __restrict w, std::uint32_t lanes) {
    for (std::uint32_t i = 0; i < lanes; ++i) {
        const float len2 = x[i] * x[i] + y[i] * y[i] + z[i] * z[i] + w[i] * w[i];
        // The floor avoids a division by zero: a rotation of all zeros stays zero instead of
        // becoming NaN.
        const float inv = 1.f / std::sqrt(std::max(len2, 1e-30f));
        x[i] *= inv;
        y[i] *= inv;
        z[i] *= inv;
        w[i] *= inv;
    }
}

// The samplers index these arrays by raw pointer with no checks of their own, so every size they
// depend on is settled here. Each path and the rotations hold either one row or one for each key.
bool tracksFit(const ClipTracks& t) {
    const std::size_t rows = t.times.size(), lanes = t.lanes;
    const auto pathFits = [&](const Vec3Tracks& p) {
        const std::size_t n = (p.rows == 1 ? 1 : rows) * 3 * lanes;
        return (p.rows == 1 || p.rows == rows) && p.base.size() == 3 * lanes &&
               p.step.size() == 3 * lanes && (p.wide ? p.floats.size() : p.steps.size()) == n;
    };
    return rows > 0 && lanes % 4 == 0 && t.joints <= lanes &&
           (t.rotationRows == 1 || t.rotationRows == rows) &&
           t.rotations.size() == (t.rotationRows == 1 ? 1 : rows) * 4 * lanes &&
           pathFits(t.translations) && pathFits(t.scales);
}

// A joint's local matrix (rotation, then scale along its axes, then translation), as
// glm::mat4_cast and the scaled columns give it, for four joints at once.
struct LocalBlock {
    float m[12][4];  // columns 0..2 (x, y, z each) then the translation

    // Reads lanes first to first + 3 of every row, so first + 4 must not exceed lanes. With lanes
    // 8 and first 4, Ty (row 1) starts at float 12.
    void fill(const float* local, std::uint32_t lanes, std::uint32_t first) {
        const float* tx = local + Tx * lanes + first;
        const float* ty = local + Ty * lanes + first;
        const float* tz = local + Tz * lanes + first;
        const float* qx = local + Qx * lanes + first;
        const float* qy = local + Qy * lanes + first;
        const float* qz = local + Qz * lanes + first;
        const float* qw = local + Qw * lanes + first;
        const float* sx = local + Sx * lanes + first;
        const float* sy = local + Sy * lanes + first;
        const float* sz = local + Sz * lanes + first;
        for (int i = 0; i < 4; ++i) {
            const float xx = qx[i] * qx[i], yy = qy[i] * qy[i], zz = qz[i] * qz[i];
            const float xz = qx[i] * qz[i], xy = qx[i] * qy[i], yz = qy[i] * qz[i];
            const float wx = qw[i] * qx[i], wy = qw[i] * qy[i], wz = qw[i] * qz[i];
            // These terms hold for unit quaternions only, which is why sampling and blending
            // normalise. Each column takes one scale factor: no rotation with scale 2, 3, 4 gives
            // m[0] = 2, m[4] = 3, m[8] = 4 and zeros between.
            m[0][i] = (1.f - 2.f * (yy + zz)) * sx[i];
            m[1][i] = 2.f * (xy + wz) * sx[i];
            m[2][i] = 2.f * (xz - wy) * sx[i];
            m[3][i] = 2.f * (xy - wz) * sy[i];
            m[4][i] = (1.f - 2.f * (xx + zz)) * sy[i];
            m[5][i] = 2.f * (yz + wx) * sy[i];
            m[6][i] = 2.f * (xz + wy) * sz[i];
            m[7][i] = 2.f * (yz - wx) * sz[i];
            m[8][i] = (1.f - 2.f * (xx + yy)) * sz[i];
            m[9][i] = tx[i];
            m[10][i] = ty[i];
            m[11][i] = tz[i];
        }
    }
};

// parent * local for a local matrix whose last row is 0 0 0 1: the same sums as the full
// product, without the terms that are zero.
void affineProduct(const glm::mat4& p, const LocalBlock& b, int lane, glm::mat4& out) {
    // The columns of out are written while p is still being read, so out must not be p.
    for (int c = 0; c < 3; ++c)
        out[c] =
            p[0] * b.m[c * 3][lane] + p[1] * b.m[c * 3 + 1][lane] + p[2] * b.m[c * 3 + 2][lane];
    out[3] = p[0] * b.m[9][lane] + p[1] * b.m[10][lane] + p[2] * b.m[11][lane] + p[3];
}

// For a joint without a parent: its local matrix is already its model matrix.
void localMatrix(const LocalBlock& b, int lane, glm::mat4& out) {
    for (int c = 0; c < 3; ++c)
        out[c] = glm::vec4(b.m[c * 3][lane], b.m[c * 3 + 1][lane], b.m[c * 3 + 2][lane], 0.f);
    out[3] = glm::vec4(b.m[9][lane], b.m[10][lane], b.m[11][lane], 1.f);
}

}  // namespace

bool SamplingJob::run() const {
    if (!tracks || !tracksFit(*tracks) || output.size() < kPoseRows * tracks->lanes) return false;
    const ClipTracks& t = *tracks;
    const std::uint32_t lanes = t.lanes;
    float u = 0.f;
    const std::uint32_t row = findTrackRow(t, time, cursor, u);
    float* out = output.data();
    sampleVec3Tracks(t.translations, row, u, lanes, out + Tx * lanes);
    sampleVec3Tracks(t.scales, row, u, lanes, out + Sx * lanes);
    const std::uint32_t n = 4 * lanes;
    // As for the other paths, a single rotation row serves every time.
    const std::uint32_t ra = t.rotationRows > 1 ? row : 0;
    const std::uint32_t rb = t.rotationRows > 1 && row + 1 < t.rotationRows ? row + 1 : ra;
    const std::int16_t* __restrict a = t.rotations.data() + ra * n;
    const std::int16_t* __restrict b = t.rotations.data() + rb * n;
    float* __restrict q = out + Qx * lanes;
    // Rows are stored in the same hemisphere as the one before, so a straight mix of the two
    // turns the short way; normalised, it stays within 1e-4 of a slerp (the rows are close).
    for (std::uint32_t i = 0; i < n; ++i) {
        const float va = static_cast<float>(a[i]), vb = static_cast<float>(b[i]);
        q[i] = (va + (vb - va) * u) * kRotationUnit;
    }
    // The four rotation rows lie back to back as x, y, z, w, which both the single loop above and
    // these offsets need.
    normalizeRotations(q, q + lanes, q + 2 * lanes, q + 3 * lanes, lanes);
    return true;
}

bool BlendingJob::run() const {
    // The product is widened first so that a huge lanes cannot wrap round and pass the size
    // checks.
    const std::size_t n = kPoseRows * static_cast<std::size_t>(lanes);
    if (lanes % 4 != 0 || a.size() < n || b.size() < n || output.size() < n) return false;
    const float w = weight, v = 1.f - weight;
    // Translations and scales mix straight, in place when output is a or b.
    for (PoseRow r : {Tx, Ty, Tz, Sx, Sy, Sz})
        for (std::uint32_t i = 0; i < lanes; ++i) {
            const float x = a[r * lanes + i], y = b[r * lanes + i];
            output[r * lanes + i] = x + (y - x) * w;
        }
    const float* ax = a.data() + Qx * lanes;
    const float* ay = a.data() + Qy * lanes;
    const float* az = a.data() + Qz * lanes;
    const float* aw = a.data() + Qw * lanes;
    const float* bx = b.data() + Qx * lanes;
    const float* by = b.data() + Qy * lanes;
    const float* bz = b.data() + Qz * lanes;
    const float* bw = b.data() + Qw * lanes;
    float* ox = output.data() + Qx * lanes;
    float* oy = output.data() + Qy * lanes;
    float* oz = output.data() + Qz * lanes;
    float* ow = output.data() + Qw * lanes;
    for (std::uint32_t i = 0; i < lanes; ++i) {
        const float d = ax[i] * bx[i] + ay[i] * by[i] + az[i] * bz[i] + aw[i] * bw[i];
        // q and -q are the same rotation. For a = (0, 0, 0, 1), b = (0, 0, 0, -1) and weight 0.5,
        // d is -1 and the flipped sign gives w = 1; unflipped, the sum would vanish.
        const float s = d < 0.f ? -w : w;  // the short way round
        const float x = ax[i] * v + bx[i] * s, y = ay[i] * v + by[i] * s;
        const float z = az[i] * v + bz[i] * s, q = aw[i] * v + bw[i] * s;
        const float len2 = x * x + y * y + z * z + q * q;
        // Written as a negation so that a NaN length counts too: where the mix has no usable
        // length, a's rotation is kept.
        const bool keep = !(len2 > 0.f);
        const float inv = keep ? 1.f : 1.f / std::sqrt(len2);
        const float kx = ax[i], ky = ay[i], kz = az[i], kw = aw[i];
        ox[i] = keep ? kx : x * inv;
        oy[i] = keep ? ky : y * inv;
        oz[i] = keep ? kz : z * inv;
        ow[i] = keep ? kw : q * inv;
    }
    return true;
}

bool LocalToModelJob::run() const {
    const std::size_t n = parents.size();
    if (lanes % 4 != 0 || n > lanes || local.size() < kPoseRows * lanes || output.size() < n)
        return false;
    // Every parent must have a lower index, so its matrix is finished before a child reads it.
    // Checking all of them before the first write leaves output untouched on failure.
    for (std::size_t i = 0; i < n; ++i)
        if (parents[i] >= static_cast<int>(i)) return false;
    LocalBlock block;
    for (std::size_t first = 0; first < n; first += 4) {
        block.fill(local.data(), lanes, static_cast<std::uint32_t>(first));
        // With 6 joints in 8 lanes the blocks start at 0 and 4 and count is 4, then 2: fill()
        // reads the padding lanes, but no matrix is written for them.
        const std::size_t count = std::min<std::size_t>(4, n - first);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t j = first + k;
            // Joints are multiplied one by one, so a parent may sit in the same block as its
            // child.
            if (parents[j] >= 0)
                affineProduct(output[static_cast<std::size_t>(parents[j])], block,
                              static_cast<int>(k), output[j]);
            else
                localMatrix(block, static_cast<int>(k), output[j]);
        }
    }
    return true;
}

bool SkinningJob::run() const {
    const std::size_t n = joints.size();
    if (inverseBind.size() < n || output.size() < n) return false;
    // All indices are checked before anything is written, so a bad one cannot leave half a
    // palette.
    for (int j : joints)
        if (j < 0 || static_cast<std::size_t>(j) >= model.size()) return false;
    for (std::size_t e = 0; e < n; ++e) {
        // Entries are numbered by the palette, not the skeleton, so joints[e] picks the model
        // matrix while e picks the inverse bind. Output must overlap neither input, as its columns
        // are written while both are read.
        const glm::mat4& m = model[static_cast<std::size_t>(joints[e])];
        const glm::mat4& b = inverseBind[e];
        glm::mat4& o = output[e];
        for (int c = 0; c < 4; ++c)
            o[c] = m[0] * b[c].x + m[1] * b[c].y + m[2] * b[c].z + m[3] * b[c].w;
    }
    return true;
}

void packPose(std::span<const JointPose> poses, std::uint32_t lanes, std::span<float> out) {
    if (out.size() < kPoseRows * lanes) return;
    for (std::uint32_t i = 0; i < lanes; ++i) {
        // Lanes beyond the poses are filled with a default JointPose: 5 poses in 8 lanes leave
        // lanes 5 to 7 at the default.
        const JointPose p = i < poses.size() ? poses[i] : JointPose{};
        // The order here must match PoseRow, as the index in v becomes the row.
        const float v[kPoseRows] = {p.translation.x, p.translation.y, p.translation.z, p.rotation.x,
                                    p.rotation.y,    p.rotation.z,    p.rotation.w,    p.scale.x,
                                    p.scale.y,       p.scale.z};
        for (std::uint32_t r = 0; r < kPoseRows; ++r) out[r * lanes + i] = v[r];
    }
}

void unpackPose(std::span<const float> soa, std::uint32_t lanes, std::span<JointPose> out) {
    if (soa.size() < kPoseRows * lanes) return;
    const std::size_t n = std::min<std::size_t>(out.size(), lanes);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = [&](PoseRow r) { return soa[r * lanes + i]; };
        out[i].translation = {at(Tx), at(Ty), at(Tz)};
        // This glm::quat constructor takes w first, although the rows store it last.
        out[i].rotation = glm::quat(at(Qw), at(Qx), at(Qy), at(Qz));
        out[i].scale = {at(Sx), at(Sy), at(Sz)};
    }
}

void sampleTracks(const ClipTracks& tracks, float time, std::span<JointPose> out) {
    std::vector<float> soa(kPoseRows * tracks.lanes);
    // Cut to the clip's joints, so padding lanes never reach out and entries past them keep their
    // values. If the tracks do not fit, out is left as it was.
    if (SamplingJob{&tracks, time, nullptr, soa}.run())
        unpackPose(soa, tracks.lanes, out.first(std::min<std::size_t>(out.size(), tracks.joints)));
}

}  // namespace engine
