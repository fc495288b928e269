/*
 * Turns a clip's separately keyed channels into rows that hold every joint's pose at shared times.
 * It gathers the key times, adds rows where straight mixing between neighbours would stray,
 * samples the clip once a row, then packs rotations, translations and scales into padded lanes.
 * The rows must be final before the poses are sampled, and the rotation signs settled before
 * packing, since each stage reads the result of the one before. The tracks own copies of their
 * data, so they need rebuilding when the keys or the rest pose change.
 */
#include "engine/anim/ClipTracks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Model.h"
#include "engine/anim/Pose.h"

namespace engine {

namespace {

// Also the largest rounding error fillPath accepts before it gives up 16-bit steps for floats.
constexpr float kTolerance = 1e-4f;      // how far a row's straight line may stray from the keys
constexpr float kShortestGap = 1e-3f;    // seconds: rows are never added closer than this
constexpr std::size_t kMostRows = 4096;  // a clip past it keeps the rows it has

// The angle between two rotations, from the chord between them: an arc cosine of their dot
// product cannot tell turns under 1e-3 apart in floats.
float turnBetween(const glm::quat& a, glm::quat b) {
    // q and -q are the same rotation; without the flip, equal rotations of opposite sign would
    // measure as a full turn.
    if (glm::dot(a, b) < 0.f) b = -b;
    const glm::vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    // Unit quaternions a turn of t apart have a chord of 2 sin(t/4), hence the 4 and the half. The
    // min keeps rounding from pushing the argument past 1, where asin gives NaN.
    return 4.f * std::asin(std::min(0.5f * glm::length(d), 1.f));
}

// A row of the clip: the pose at `time`, or just before it where a step key jumps there.
struct RowTime {
    float time = 0.f;
    bool before = false;
    // At one time the row before the jump sorts ahead of the row after it, so time 0.5 gives (0.5,
    // before) and then (0.5).
    bool operator<(const RowTime& o) const {
        return time < o.time || (time == o.time && before && !o.before);
    }
    bool operator==(const RowTime& o) const { return time == o.time && before == o.before; }
};

class TrackBuilder {
public:
    TrackBuilder(const Clip& clip, const Skeleton& skeleton) : clip_(clip), skeleton_(skeleton) {}

    ClipTracks build() {
        ClipTracks t;
        const auto joints = static_cast<std::uint32_t>(skeleton_.size());
        // Without joints the result has no times, which is what empty() tests.
        if (joints == 0) return t;
        t.joints = joints;
        t.lanes = poseLanes(joints);
        std::vector<RowTime> rows = keyTimes();
        refine(rows);
        std::vector<std::vector<JointPose>> poses;
        poses.reserve(rows.size());
        for (const RowTime& r : rows) poses.push_back(poseAt(r));
        // Each row in the hemisphere of the one before, so a straight mix turns the short way.
        for (std::size_t r = 1; r < poses.size(); ++r)
            for (std::uint32_t j = 0; j < joints; ++j)
                if (glm::dot(poses[r - 1][j].rotation, poses[r][j].rotation) < 0.f)
                    poses[r][j].rotation = -poses[r][j].rotation;
        for (const RowTime& r : rows) t.times.push_back(r.time);
        // Indexed by ChannelPath, with room for values 0 to 2. One usable channel is enough to
        // give its path a full set of rows for all joints.
        bool moves[3] = {false, false, false};
        for (const Channel& c : clip_.channels)
            if (usable(c)) moves[static_cast<int>(c.path)] = true;
        const std::size_t n = rows.size();
        t.rotationRows =
            moves[static_cast<int>(ChannelPath::Rotation)] ? static_cast<std::uint32_t>(n) : 1;
        // Five joints take 8 lanes, so 10 moving rows hold 10 * 4 * 8 = 320 values; z of joint 1
        // in row 2 is at (2 * 4 + 2) * 8 + 1 = 81.
        t.rotations.assign(std::size_t{t.rotationRows} * 4 * t.lanes, 0);
        for (std::uint32_t r = 0; r < t.rotationRows; ++r)
            for (std::uint32_t i = 0; i < t.lanes; ++i) {
                // Padding lanes get the identity, so a reader working on four lanes at once still
                // meets valid rotations there.
                const glm::quat q =
                    i < joints ? poses[r][i].rotation : glm::quat(1.f, 0.f, 0.f, 0.f);
                const float v[4] = {q.x, q.y, q.z, q.w};
                for (int c = 0; c < 4; ++c)
                    t.rotations[(r * 4 + static_cast<std::uint32_t>(c)) * t.lanes + i] =
                        static_cast<std::int16_t>(
                            std::lround(std::clamp(v[c], -1.f, 1.f) * 32767.f));
            }
        fillPath(
            t.translations, t.lanes, moves[static_cast<int>(ChannelPath::Translation)] ? n : 1,
            poses, [](const JointPose& p) { return p.translation; }, glm::vec3(0.f));
        fillPath(
            t.scales, t.lanes, moves[static_cast<int>(ChannelPath::Scale)] ? n : 1, poses,
            [](const JointPose& p) { return p.scale; }, glm::vec3(1.f));
        return t;
    }

private:
    // The sum is made in size_t so that a large firstKey cannot wrap round and pass the test.
    bool usable(const Channel& c) const {
        return c.joint >= 0 && c.joint < skeleton_.size() && c.keyCount > 0 &&
               std::size_t{c.firstKey} + c.keyCount <= clip_.times.size();
    }

    std::vector<RowTime> keyTimes() const {
        std::vector<RowTime> rows;
        for (const Channel& c : clip_.channels) {
            if (!usable(c)) continue;
            for (std::uint32_t k = 0; k < c.keyCount; ++k) {
                const float time = clip_.times[c.firstKey + k];
                // A NaN time would break the ordering that sort and unique rely on.
                if (!std::isfinite(time)) continue;
                rows.push_back({time, false});
                // The first key has no earlier key to jump from, so it needs no row before it.
                if (c.interpolation == Interpolation::Step && k > 0) rows.push_back({time, true});
            }
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        // Keeps at least one row: fillPath and the single-row paths read poses[0] unconditionally.
        if (rows.empty()) rows.push_back({0.f, false});
        return rows;
    }

    std::vector<JointPose> poseAt(RowTime r) const {
        // Joints and paths that no channel drives keep these rest values.
        std::vector<JointPose> pose(skeleton_.rest.begin(), skeleton_.rest.end());
        // The nearest float below the key's time still samples the value held before the jump.
        const float t =
            r.before ? std::nextafter(r.time, -std::numeric_limits<float>::infinity()) : r.time;
        sampleClip(clip_, t, pose);
        return pose;
    }

    // How far the straight line between two rows strays from the clip at their middle.
    float strayAtMiddle(RowTime a, RowTime b) const {
        const std::vector<JointPose> pa = poseAt(a), pb = poseAt(b);
        const std::vector<JointPose> mid = poseAt({0.5f * (a.time + b.time), false});
        float worst = 0.f;
        for (std::size_t j = 0; j < mid.size(); ++j) {
            const auto straight = [](glm::vec3 x, glm::vec3 y) { return 0.5f * (x + y); };
            const glm::vec3 dt =
                glm::abs(straight(pa[j].translation, pb[j].translation) - mid[j].translation);
            const glm::vec3 ds = glm::abs(straight(pa[j].scale, pb[j].scale) - mid[j].scale);
            glm::quat qb = pb[j].rotation;
            // The same flip as build() makes between rows, so the error measured is that of the
            // mix the finished tracks will give.
            if (glm::dot(pa[j].rotation, qb) < 0.f) qb = -qb;
            const glm::quat q = glm::normalize(pa[j].rotation * 0.5f + qb * 0.5f);
            worst = std::max(
                {worst, dt.x, dt.y, dt.z, ds.x, ds.y, ds.z, turnBetween(q, mid[j].rotation)});
        }
        return worst;
    }

    // Adds a row in the middle of every gap whose straight line strays too far, until none does.
    void refine(std::vector<RowTime>& rows) const {
        // Each pass may halve every gap once, and the halves are tested again in the next pass. A
        // clip that starts with kMostRows or more rows skips the loop and keeps them all.
        for (bool added = true; added && rows.size() < kMostRows;) {
            added = false;
            std::vector<RowTime> next;
            next.reserve(rows.size() * 2);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                next.push_back(rows[i]);
                if (i + 1 == rows.size()) break;
                const RowTime a = rows[i], b = rows[i + 1];
                // The two rows of a step key are zero seconds apart, so no row is put inside the
                // jump.
                if (b.time - a.time < kShortestGap || a.time == b.time) continue;
                // The sum is the row count if one more is added here: with 4095 rows at i = 0 it
                // is 1 + 4095 = 4096, so nothing is added. The loop goes on, because the remaining
                // rows must still be copied.
                if (next.size() + rows.size() - i >= kMostRows) continue;
                if (strayAtMiddle(a, b) > kTolerance) {
                    next.push_back({0.5f * (a.time + b.time), false});
                    added = true;
                }
            }
            rows = std::move(next);
        }
    }

    template <class Get>
    static void fillPath(Vec3Tracks& p, std::uint32_t lanes, std::size_t rows,
                         const std::vector<std::vector<JointPose>>& poses, Get get, glm::vec3 pad) {
        const auto value = [&](std::size_t r, std::uint32_t i, int c) {
            return i < poses[r].size() ? get(poses[r][i])[c] : pad[c];
        };
        p.rows = static_cast<std::uint32_t>(rows);
        p.base.assign(3 * lanes, 0.f);
        p.step.assign(3 * lanes, 0.f);
        float worstStep = 0.f;
        for (int c = 0; c < 3; ++c)
            for (std::uint32_t i = 0; i < lanes; ++i) {
                // The range is taken per lane and axis, so a joint that moves little keeps fine
                // steps beside one that moves far.
                float lo = value(0, i, c), hi = lo;
                for (std::size_t r = 1; r < rows; ++r) {
                    lo = std::min(lo, value(r, i, c));
                    hi = std::max(hi, value(r, i, c));
                }
                p.base[c * lanes + i] = lo;
                p.step[c * lanes + i] = (hi - lo) / 65535.f;
                worstStep = std::max(worstStep, (hi - lo) / 65535.f);
            }
        // A 16-bit step is at most half a step off; a wider range keeps its floats.
        p.wide = !(worstStep * 0.5f <= kTolerance);
        const std::size_t n = rows * 3 * lanes;
        if (p.wide) {
            // Base 0 and step 1 let base + stored * step give the plain float back, so one formula
            // serves both forms.
            std::fill(p.base.begin(), p.base.end(), 0.f);
            std::fill(p.step.begin(), p.step.end(), 1.f);
            p.floats.resize(n);
        } else {
            p.steps.resize(n);
        }
        for (std::size_t r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                for (std::uint32_t i = 0; i < lanes; ++i) {
                    const std::size_t at = (r * 3 + static_cast<std::size_t>(c)) * lanes + i;
                    const float v = value(r, i, c);
                    if (p.wide) {
                        p.floats[at] = v;
                    } else {
                        const float s = p.step[c * lanes + i];
                        // A lane that never changes, padding and single rows included, has step 0:
                        // it stores 0 and its base alone gives the value. Otherwise, with base 2
                        // and step 1e-4, the value 5 is stored as 30000.
                        const float q = s > 0.f ? (v - p.base[c * lanes + i]) / s : 0.f;
                        p.steps[at] =
                            static_cast<std::uint16_t>(std::lround(std::clamp(q, 0.f, 65535.f)));
                    }
                }
    }

    // Held by reference, so the clip and skeleton must outlive the builder; buildClipTracks uses
    // it within one expression.
    const Clip& clip_;
    const Skeleton& skeleton_;
};

}  // namespace

ClipTracks buildClipTracks(const Clip& clip, const Skeleton& skeleton) {
    return TrackBuilder(clip, skeleton).build();
}

// Replaces tracks the clips already had. The skeleton must be complete by now, as its size sets
// the lanes and its rest pose fills what the channels leave out.
void buildClipTracks(Model& model) {
    for (Clip& c : model.clips) c.tracks = buildClipTracks(c, model.skeleton);
}

}  // namespace engine
