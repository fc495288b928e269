/*
 * Turns a Model into one flat run of bytes and back. cookModel appends the header, skeleton,
 * palette, images, parts and clips through a CookWriter; readCookedModel loads a file into a
 * per-thread buffer and hands it to parseCookedModel, which walks the same fields in the same
 * order with a CookReader. Nothing in the bytes names a field, so the writing and the reading
 * order must change together. The reader remembers the first problem it meets, and a count is held
 * against a limit before memory is taken for it.
 */
#include "engine/anim/CookedModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

static_assert(std::endian::native == std::endian::little, "cooked files are little-endian");
// Arrays of these types go to the file as their raw bytes, so their sizes are part of the format.
// Reordering fields without changing the size passes these checks but still changes the file, and
// so needs a new kVersion.
static_assert(sizeof(JointPose) == 40 && std::is_trivially_copyable_v<JointPose>);
static_assert(sizeof(ModelVertex) == 56 && std::is_trivially_copyable_v<ModelVertex>);
static_assert(sizeof(glm::mat4) == 64 && sizeof(glm::vec3) == 12 && sizeof(glm::vec4) == 16);

constexpr char kMagic[8] = {'S', 'R', 'C', 'O', 'O', 'K', 'E', 'D'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kAlign = 16;  // every array starts on it, so it is read where it lies

// Limits far past any model the game draws, so a damaged count fails here and not in an
// allocation.
constexpr std::uint32_t kMostJoints = 4096, kMostParts = 4096, kMostClips = 4096, kMostImages = 256,
                        kMostImageSide = 8192, kMostName = 4096, kMostCookedRows = 1u << 16;

// Appends to one growing buffer. Padding is worked out from the start of that buffer, and the
// reader works it out from the start of its span, so the cooked bytes must be read from their
// first byte on.
class CookWriter {
public:
    // Adds the value's bytes without padding, so a number may land at any offset. CookReader::get
    // copies it out with memcpy for that reason.
    template <class T>
    void put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    // Writes a 32-bit count, zero bytes up to the next multiple of kAlign, then the elements. A
    // count that ends at offset 71 puts its elements at (71 + 15) / 16 * 16 = 80. An empty array
    // still writes its count and padding, and the reader steps over both.
    template <class T>
    void array(std::span<const T> v) {
        put(static_cast<std::uint32_t>(v.size()));
        bytes.resize((bytes.size() + kAlign - 1) / kAlign * kAlign, 0);
        const auto* p = reinterpret_cast<const std::uint8_t*>(v.data());
        bytes.insert(bytes.end(), p, p + v.size_bytes());
    }
    template <class T>
    void array(const std::vector<T>& v) {
        array(std::span<const T>(v));
    }
    void string(const std::string& s) { array(std::span<const char>(s.data(), s.size())); }
    // Both steps and floats are written whichever of them is in use; the unused one is an array of
    // count 0. readCookedPath expects exactly this order.
    void path(const Vec3Tracks& p) {
        put(p.rows);
        put(static_cast<std::uint8_t>(p.wide));
        array(p.base);
        array(p.step);
        array(p.steps);
        array(p.floats);
    }

    std::vector<std::uint8_t> bytes;
};

// A cursor over the bytes with a sticky failure: once problem_ is set, get and array read nothing
// more and later messages are dropped. The cursor moves only after a bounds check, so at_ never
// passes the end and bytes_.size() - at_ cannot wrap.
class CookReader {
public:
    explicit CookReader(std::span<const std::uint8_t> b) : bytes_(b) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    bool fail(const std::string& what) {
        if (problem_.empty()) problem_ = what;
        return false;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

    // After a failure this gives a zeroed value, so a caller may read several fields in a row and
    // test ok() once, before it relies on them.
    template <class T>
    T get(const char* what) {
        T v{};
        if (!ok()) return v;
        if (bytes_.size() - at_ < sizeof(T)) {
            fail(fmt::format("cut short in {}", what));
            return v;
        }
        std::memcpy(&v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }

    // Reads what CookWriter::array wrote. A count above `most` is refused before anything is
    // allocated, but a smaller one is accepted, so callers that need an exact length must compare
    // the size afterwards.
    template <class T>
    bool array(std::vector<T>& out, std::size_t most, const char* what) {
        const auto n = get<std::uint32_t>(what);
        if (!ok()) return false;
        if (n > most) return fail(fmt::format("{}: {} entries (at most {})", what, n, most));
        const std::size_t start = (at_ + kAlign - 1) / kAlign * kAlign;
        // The room left is divided by the element size; multiplying n instead could wrap where
        // size_t has 32 bits. The first test guards the subtraction, as the padding may lead past
        // the end of a truncated file.
        if (start > bytes_.size() || n > (bytes_.size() - start) / sizeof(T))
            return fail(fmt::format("cut short in {}", what));
        // The buffer is aligned and so is every array in it: its bytes are the elements.
        const T* first = reinterpret_cast<const T*>(bytes_.data() + start);
        out.assign(first, first + n);
        at_ = start + n * sizeof(T);
        return true;
    }
    bool string(std::string& out, const char* what) {
        std::vector<char> v;
        if (!array(v, kMostName, what)) return false;
        out.assign(v.begin(), v.end());
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::string problem_;
};

// Every count is checked against what the clip's rows and lanes make it before anything is
// read; with at most 2^16 rows and 4096 joints no product leaves 32 bits (the browser's size_t).
bool readCookedPath(CookReader& r, Vec3Tracks& p, std::size_t rows, std::uint32_t lanes,
                    const std::string& what) {
    p.rows = r.get<std::uint32_t>("a track");
    const auto wide = r.get<std::uint8_t>("a track");
    // Checked before the comparison below, since a failed read leaves p.rows at 0.
    if (!r.ok()) return false;
    if ((p.rows != 1 && p.rows != rows) || wide > 1)
        return r.fail(what + ": tracks of the wrong size");
    p.wide = wide != 0;
    // One row means a track that holds still; otherwise there is a row for each key time. With 30
    // rows and 2 lanes, base and step hold 6 entries each and steps or floats holds 30 * 3 * 2 =
    // 180, while the other one must be empty.
    const std::size_t n = (p.rows == 1 ? 1 : rows) * 3 * lanes;
    if (!r.array(p.base, 3 * lanes, "a track") || !r.array(p.step, 3 * lanes, "a track") ||
        !r.array(p.steps, p.wide ? 0 : n, "a track") ||
        !r.array(p.floats, p.wide ? n : 0, "a track"))
        return false;
    if (p.base.size() != 3 * lanes || p.step.size() != 3 * lanes ||
        (p.wide ? p.floats.size() : p.steps.size()) != n)
        return r.fail(what + ": tracks of the wrong size");
    return true;
}

// Reads one clip and holds it against the skeleton, which must therefore have been read already.
// The joint and lane counts are verified before the rotations and paths, because those arrays get
// their expected lengths from them.
bool readCookedClip(CookReader& r, Clip& c, const Skeleton& sk) {
    if (!r.string(c.name, "a clip name")) return false;
    const std::string what = fmt::format("clip \"{}\"", c.name);
    c.duration = r.get<float>("a clip");
    ClipTracks& t = c.tracks;
    t.joints = r.get<std::uint32_t>("a clip");
    t.lanes = r.get<std::uint32_t>("a clip");
    if (!r.array(t.times, kMostCookedRows, "clip times")) return false;
    t.rotationRows = r.get<std::uint32_t>("a clip");
    if (!r.ok()) return false;
    if (!std::isfinite(c.duration) || c.duration < 0.f) return r.fail(what + ": bad duration");
    if (t.joints != static_cast<std::uint32_t>(sk.size()) || t.lanes != poseLanes(t.joints))
        return r.fail(what + ": tracks for another skeleton");
    const std::size_t rows = t.times.size();
    if (rows == 0) return r.fail(what + ": no key times");
    // Equal neighbouring times are allowed; only a step backwards or a value that is not finite is
    // refused. The isfinite test is needed because a NaN would pass the comparison.
    for (std::size_t i = 0; i < rows; ++i)
        if (!std::isfinite(t.times[i]) || (i > 0 && t.times[i] < t.times[i - 1]))
            return r.fail(what + ": key times out of order");
    if (t.rotationRows != 1 && t.rotationRows != rows)
        return r.fail(what + ": rotations of the wrong size");
    const std::size_t rotations = (t.rotationRows == 1 ? 1 : rows) * 4 * t.lanes;
    if (!r.array(t.rotations, rotations, "clip rotations")) return false;
    if (t.rotations.size() != rotations) return r.fail(what + ": rotations of the wrong size");
    return readCookedPath(r, t.translations, rows, t.lanes, what) &&
           readCookedPath(r, t.scales, rows, t.lanes, what);
}

// Fills the model in the order cookModel wrote it. Joints come before the palette and the clips,
// the palette and images before the parts, because each later section is checked against counts
// from the earlier ones. On failure the model is left partly filled and the caller must drop it.
bool readCookedBody(CookReader& r, Model& m) {
    char magic[8];
    for (char& c : magic) c = r.get<char>("the header");
    // When the file ends inside the magic, the "cut short" message is already set and stays; this
    // one shows only for eight bytes that differ.
    if (!r.ok() || std::memcmp(magic, kMagic, 8) != 0) return r.fail("not a cooked model");
    if (const auto v = r.get<std::uint32_t>("the header"); v != kVersion)
        return r.fail(
            fmt::format("cooked by another version ({}, this game reads {})", v, kVersion));
    m.posed = r.get<std::uint32_t>("the header") & 1u;
    r.get<std::uint64_t>("the header");  // the model file's size and hash: for the checks
    r.get<std::uint64_t>("the header");
    m.boundsMin = r.get<glm::vec3>("the bounds");
    m.boundsMax = r.get<glm::vec3>("the bounds");

    Skeleton& sk = m.skeleton;
    const auto joints = r.get<std::uint32_t>("the skeleton");
    if (joints > kMostJoints) return r.fail(fmt::format("{} joints", joints));
    sk.names.resize(joints);
    for (std::string& n : sk.names)
        if (!r.string(n, "a joint name")) return false;
    if (!r.array(sk.parents, kMostJoints, "joint parents") ||
        !r.array(sk.rest, kMostJoints, "the rest pose"))
        return false;
    if (sk.parents.size() != joints || sk.rest.size() != joints)
        return r.fail("the skeleton's arrays differ in length");
    // Joint 2 may have parent -1, 0 or 1, and joint 0 can only be a root. This rules out cycles
    // and lets code work through the joints in a single forward pass.
    for (std::size_t i = 0; i < joints; ++i)
        if (sk.parents[i] < -1 || sk.parents[i] >= static_cast<int>(i))
            return r.fail("a joint's parent comes after it");

    if (!r.array(m.paletteJoints, Model::kMaxJoints, "the palette") ||
        !r.array(m.inverseBind, Model::kMaxJoints, "the inverse binds"))
        return false;
    if (m.paletteJoints.size() != m.inverseBind.size())
        return r.fail("the palette and its inverse binds differ in length");
    for (int j : m.paletteJoints)
        if (j < 0 || j >= static_cast<int>(joints)) return r.fail("a palette entry names no joint");

    const auto images = r.get<std::uint32_t>("the images");
    if (images > kMostImages) return r.fail(fmt::format("{} images", images));
    m.images.resize(images);
    for (ModelImage& img : m.images) {
        img.width = r.get<std::int32_t>("an image");
        img.height = r.get<std::int32_t>("an image");
        if (!r.ok()) return false;
        if (img.width < 0 || img.height < 0 || img.width > static_cast<int>(kMostImageSide) ||
            img.height > static_cast<int>(kMostImageSide))
            return r.fail(fmt::format("an image of {} x {}", img.width, img.height));
        // Both sides are at most 8192, so texels * 4 is at most 2^28 and fits a 32-bit size_t. An
        // image of 0 by 0 with no texels is valid.
        const std::size_t texels = std::size_t(img.width) * std::size_t(img.height);
        if (!r.array(img.rgba, texels * 4, "an image")) return false;
        if (img.rgba.size() != texels * 4) return r.fail("an image's texels do not fill it");
    }

    const auto parts = r.get<std::uint32_t>("the parts");
    if (parts > kMostParts) return r.fail(fmt::format("{} parts", parts));
    m.parts.resize(parts);
    // A model without a palette counts as having one entry, so vertices whose joints are all 0 are
    // accepted and any other joint is refused.
    const std::size_t palette = std::max<std::size_t>(m.paletteJoints.size(), 1);
    for (ModelPart& p : m.parts) {
        p.baseColor = r.get<glm::vec4>("a part");
        p.image = r.get<std::int32_t>("a part");
        if (!r.array(p.vertices, 1u << 24, "vertices") || !r.array(p.indices, 1u << 26, "indices"))
            return false;
        if (p.image < -1 || p.image >= static_cast<int>(images))
            return r.fail("a part names no image");
        if (p.indices.size() % 3 != 0) return r.fail("indices not in threes");
        // The highest index decides for all of them. The empty case is left out of the test
        // because top would be 0 and a part without vertices would fail.
        std::uint32_t top = 0;
        for (std::uint32_t i : p.indices) top = std::max(top, i);
        if (!p.indices.empty() && top >= p.vertices.size())
            return r.fail("an index past the vertices");
        unsigned joint = 0;
        for (const ModelVertex& v : p.vertices)
            joint = std::max({joint, unsigned{v.joints[0]}, unsigned{v.joints[1]},
                              unsigned{v.joints[2]}, unsigned{v.joints[3]}});
        if (joint >= palette) return r.fail("a vertex names a joint the palette lacks");
    }

    const auto clips = r.get<std::uint32_t>("the clips");
    if (clips > kMostClips) return r.fail(fmt::format("{} clips", clips));
    m.clips.resize(clips);
    for (Clip& c : m.clips)
        if (!readCookedClip(r, c, sk)) return false;
    // A failed read of the clip count gives 0 and skips the loop, so it is caught here.
    if (!r.ok()) return false;
    if (!r.atEnd()) return r.fail("bytes past its end");
    return true;
}

}  // namespace

std::string cookedPathOf(const std::string& modelPath) {
    return modelPath + kCookedSuffix;
}

// Each byte is xored in before the multiplication, and the product wraps modulo 2^64 by the rules
// of unsigned arithmetic. Empty input gives the starting value.
std::uint64_t modelFileHash(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Field order and widths here are the file format; readCookedBody must follow any change, with a
// new kVersion. The braces around the integers fix their width in the file and reject a narrowing
// conversion at compile time.
std::vector<std::uint8_t> cookModel(const Model& m, std::span<const std::uint8_t> source) {
    CookWriter w;
    for (char c : kMagic) w.put(c);
    w.put(kVersion);
    w.put(std::uint32_t{m.posed ? 1u : 0u});
    w.put(std::uint64_t{source.size()});
    w.put(modelFileHash(source));
    w.put(m.boundsMin);
    w.put(m.boundsMax);
    w.put(static_cast<std::uint32_t>(m.skeleton.size()));
    for (const std::string& n : m.skeleton.names) w.string(n);
    w.array(m.skeleton.parents);
    w.array(m.skeleton.rest);
    w.array(m.paletteJoints);
    w.array(m.inverseBind);
    w.put(static_cast<std::uint32_t>(m.images.size()));
    for (const ModelImage& img : m.images) {
        w.put(std::int32_t{img.width});
        w.put(std::int32_t{img.height});
        w.array(img.rgba);
    }
    w.put(static_cast<std::uint32_t>(m.parts.size()));
    for (const ModelPart& p : m.parts) {
        w.put(p.baseColor);
        w.put(std::int32_t{p.image});
        w.array(p.vertices);
        w.array(p.indices);
    }
    w.put(static_cast<std::uint32_t>(m.clips.size()));
    for (const Clip& c : m.clips) {
        const ClipTracks& t = c.tracks;
        w.string(c.name);
        w.put(c.duration);
        w.put(t.joints);
        w.put(t.lanes);
        w.array(t.times);
        w.put(t.rotationRows);
        w.array(t.rotations);
        w.path(t.translations);
        w.path(t.scales);
    }
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

std::shared_ptr<Model> parseCookedModel(std::span<const std::uint8_t> bytes, std::string& problem) {
    // CookReader::array reads elements through typed pointers into this memory. Array offsets are
    // multiples of 16, but that helps only when the start of the span is aligned as well.
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(glm::mat4) != 0) {
        problem = "cooked model: not aligned in memory";
        return nullptr;
    }
    auto m = std::make_shared<Model>();
    CookReader r(bytes);
    if (!readCookedBody(r, *m)) {
        problem = "cooked model: " + r.problem();
        return nullptr;
    }
    problem.clear();
    return m;
}

// The model copies what it needs out of the buffer, so the next read on the same thread may
// overwrite it.
std::shared_ptr<Model> readCookedModel(const std::string& path, std::string& problem,
                                       const std::uint64_t* sourceSize) {
    // Kept between reads: a fresh buffer the size of a model is a fresh mapping each time.
    thread_local std::vector<std::uint8_t> buffer;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        problem = "cooked model: cannot be read";
        return nullptr;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    const bool sized = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0 && size <= (1l << 30);
    // The buffer only grows and may still hold the tail of a larger, earlier model. The span below
    // therefore stops at `got` and not at the buffer's size.
    if (sized && buffer.size() < static_cast<std::size_t>(size))
        buffer.resize(static_cast<std::size_t>(size));
    const std::size_t got =
        sized ? std::fread(buffer.data(), 1, static_cast<std::size_t>(size), f) : 0;
    std::fclose(f);
    if (!sized || got != static_cast<std::size_t>(size)) {
        problem = "cooked model: cannot be read";
        return nullptr;
    }
    const std::span<const std::uint8_t> bytes(buffer.data(), got);
    // The source size lies at offset 16, after 8 bytes of magic, 4 of version and 4 of flags, so
    // 24 bytes must be present. A shorter file goes on to parseCookedModel, which reports it as
    // cut short. Looking here first avoids parsing a stale model.
    if (sourceSize && bytes.size() >= 24) {
        std::uint64_t cookedFrom = 0;
        std::memcpy(&cookedFrom, bytes.data() + 16, sizeof cookedFrom);
        if (cookedFrom != *sourceSize) {
            problem = "cooked model: made from another version of the model file";
            return nullptr;
        }
    }
    auto m = parseCookedModel(bytes, problem);
    return m;
}

}  // namespace engine
