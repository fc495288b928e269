#pragma once
// A clip as the per-frame sampling reads it: every joint's translation, rotation and scale at
// one shared row of key times, each row a structure of arrays (x of every joint, then y, ...)
// padded to a multiple of four joints, so a frame interpolates two rows four joints at a time.
// Rotations are 16-bit (1/32767 a unit); translations and scales 16-bit steps over each joint's
// own range where a step is finer than 2e-4, else plain floats. A path no joint of the clip moves
// keeps a single row (the rest pose). Made once from the imported keys, or read from a cooked
// model file; nothing here runs per frame.
#include <cstdint>
#include <vector>

namespace engine {

struct Clip;
struct Skeleton;
struct Model;

// The joints of a skeleton rounded up to whole groups of four.
constexpr std::uint32_t poseLanes(std::uint32_t joints) {
    return (joints + 3u) & ~3u;
}

// Translations or scales: each row holds x of every lane, then y, then z.
struct Vec3Tracks {
    std::uint32_t rows = 0;
    bool wide = false;                 // `floats` holds the values; else `steps`
    std::vector<float> base, step;     // 3 × lanes: value = base + stored * step
    std::vector<std::uint16_t> steps;  // rows × 3 × lanes
    std::vector<float> floats;         // rows × 3 × lanes
};

struct ClipTracks {
    std::uint32_t joints = 0, lanes = 0;
    std::vector<float> times;  // ascending; a step key's time is there twice (before, after)
    std::uint32_t rotationRows = 0;
    std::vector<std::int16_t> rotations;  // rows × 4 × lanes: x, y, z, w
    Vec3Tracks translations, scales;

    bool empty() const { return times.empty(); }
};

// The tracks of `clip` for `skeleton`: its key times are the union of the channels' own, with
// keys added wherever a straight line between two rows strays more than 1e-4 (a unit or a radian)
// from the channels' own interpolation (slerp, splines), so sampling the tracks gives the clip's
// pose within 1e-3.
ClipTracks buildClipTracks(const Clip& clip, const Skeleton& skeleton);
// Tracks for every clip of the model (an import's last step).
void buildClipTracks(Model& model);

}  // namespace engine
