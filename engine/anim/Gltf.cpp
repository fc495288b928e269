#include "engine/anim/Gltf.h"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <map>
#include <string_view>

#include "engine/core/Files.h"
#include "engine/core/Paths.h"

namespace engine {

namespace {

namespace tg = tinygltf;

// What one model may hold once read, whatever its file claims.
constexpr std::size_t kMaxImageSide = 4096;
constexpr std::size_t kMaxVertices = std::size_t{1} << 22;
constexpr std::size_t kMaxIndices = std::size_t{1} << 24;
constexpr std::size_t kMaxKeys = std::size_t{1} << 22;

// The first problem met; later steps see it and stop, so nothing half-read is kept.
thread_local std::string* gProblem = nullptr;
void fail(std::string message) {
    if (gProblem && gProblem->empty()) *gProblem = std::move(message);
}
bool failed() {
    return gProblem && !gProblem->empty();
}

// Reads one accessor as floats (normalised integers scaled to 0..1 or -1..1) or as integers,
// whatever its storage, with every bound checked so a damaged file cannot read past a buffer.
class AccessorReader {
public:
    // An accessor that cannot be read reports why and reads as empty.
    AccessorReader(const tg::Model& m, int index, const char* what) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) {
            fail(fmt::format("{}: no accessor", what));
            return;
        }
        const tg::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) {
            fail(fmt::format("{}: sparse accessors are not read", what));
            return;
        }
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) {
            fail(fmt::format("{}: accessor without buffer view", what));
            return;
        }
        const tg::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
            fail(fmt::format("{}: bad buffer", what));
            return;
        }
        const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
        const int components = tg::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int size = tg::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int stride = a.ByteStride(v);
        if (components <= 0 || size <= 0 || stride < components * size) {
            fail(fmt::format("{}: bad accessor type", what));
            return;
        }
        // Every product is checked: a count or offset near the top of its type would wrap
        // round and pass the bounds check. An element takes a byte at least, so a count above
        // its view's length is damaged before anything is multiplied.
        std::size_t start = 0, need = 0;
        const std::size_t element = static_cast<std::size_t>(components * size);
        if (__builtin_add_overflow(v.byteOffset, a.byteOffset, &start) || a.count > v.byteLength ||
            (a.count > 0 &&
             (__builtin_mul_overflow(a.count - 1, static_cast<std::size_t>(stride), &need) ||
              __builtin_add_overflow(need, element, &need))) ||
            start > data.size() || need > data.size() - start || need > v.byteLength ||
            v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
            fail(fmt::format("{}: accessor runs past its buffer", what));
            return;
        }
        type_ = a.componentType;
        normalized_ = a.normalized;
        count_ = a.count;
        components_ = components;
        size_ = size;
        stride_ = static_cast<std::size_t>(stride);
        base_ = data.data() + start;
    }

    std::size_t count() const { return count_; }
    int components() const { return components_; }

    float get(std::size_t i, int c) const {
        const unsigned char* p = base_ + i * stride_ + static_cast<std::size_t>(c * size_);
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                if (std::isfinite(f)) return f;
                fail("a value that is not a finite number");
                return 0.f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return scaled(*p, 255.f);
            case TINYGLTF_COMPONENT_TYPE_BYTE:
                return std::max(scaled(static_cast<signed char>(*p), 127.f), -1.f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p, 2);
                return scaled(u, 65535.f);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t s;
                std::memcpy(&s, p, 2);
                return std::max(scaled(s, 32767.f), -1.f);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t u;
                std::memcpy(&u, p, 4);
                return static_cast<float>(u);
            }
            default:
                return 0.f;
        }
    }
    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = base_ + i * stride_;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p, 2);
                return u;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t u;
                std::memcpy(&u, p, 4);
                return u;
            }
            default:
                return whole(get(i, 0));
        }
    }
    std::uint32_t integer(std::size_t i, int c) const {
        const unsigned char* p = base_ + i * stride_ + static_cast<std::size_t>(c * size_);
        if (type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p;
        if (type_ == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            return u;
        }
        return whole(get(i, c));
    }

private:
    // An index or joint stored as a float: only whole numbers a uint32 holds convert.
    static std::uint32_t whole(float f) {
        if (f >= 0.f && f < 4294967296.f && f == std::floor(f))
            return static_cast<std::uint32_t>(f);
        fail("an index that is not a whole number");
        return 0;
    }
    float scaled(float v, float max) const { return normalized_ ? v / max : v; }
    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0, stride_ = 0;
    int type_ = 0, components_ = 0, size_ = 0;
    bool normalized_ = false;
};

JointPose fileNodePose(const tg::Node& n);

// glTF is right-handed and the game's world left-handed (+x to the right of a camera looking
// along +z), so everything read is mirrored across x; a model then shows as it was modelled,
// not as its mirror image.
glm::vec3 mirror(glm::vec3 v) {
    return {-v.x, v.y, v.z};
}
glm::quat mirror(const glm::quat& q) {
    return glm::quat(q.w, q.x, -q.y, -q.z);
}
glm::mat4 mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.f), glm::vec3(-1.f, 1.f, 1.f));
    return s * m * s;
}

JointPose mirror(JointPose p) {
    p.translation = mirror(p.translation);
    p.rotation = mirror(p.rotation);
    return p;
}

JointPose nodePose(const tg::Node& n) {
    return mirror(fileNodePose(n));
}

bool allFinite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) {
        return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
    });
}

JointPose fileNodePose(const tg::Node& n) {
    JointPose p;
    if (!allFinite(n.matrix) || !allFinite(n.translation) || !allFinite(n.rotation) ||
        !allFinite(n.scale)) {
        fail(fmt::format("node \"{}\": a transform that is not finite", n.name));
        return p;
    }
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        p.translation = glm::vec3(m[3]);
        p.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                   glm::length(glm::vec3(m[2]))};
        const glm::mat3 r{glm::vec3(m[0]) / p.scale.x, glm::vec3(m[1]) / p.scale.y,
                          glm::vec3(m[2]) / p.scale.z};
        p.rotation = glm::quat_cast(r);
        return p;
    }
    if (n.translation.size() == 3)
        p.translation = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                         static_cast<float>(n.translation[2])};
    if (n.rotation.size() == 4)
        p.rotation = glm::normalize(
            glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
        p.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                   static_cast<float>(n.scale[2])};
    return p;
}

class Importer {
public:
    explicit Importer(const tg::Model& m) : m_(m) {}

    void run(Model& out) {
        if (m_.meshes.empty()) return fail("no mesh");
        if (m_.skins.size() > 1)
            return fail(fmt::format("{} skins (one is read)", m_.skins.size()));
        out.posed = !m_.skins.empty() || !m_.animations.empty();
        buildSkeleton(out);
        if (!failed() && out.posed) buildPalette(out);
        for (std::size_t j = 0; j < order_.size() && !failed(); ++j) {
            const tg::Node& n = m_.nodes[static_cast<std::size_t>(order_[j])];
            if (n.mesh >= 0) addMesh(out, n, static_cast<int>(j));
        }
        if (failed()) return;
        if (out.parts.empty()) return fail("no triangles");
        for (std::size_t i = 0; i < m_.animations.size() && !failed(); ++i)
            addClip(out, m_.animations[i]);
        readImages(out);
        bounds(out);
    }

private:
    // Nodes of the scene in depth-first order, so a parent always comes before its children.
    void buildSkeleton(Model& out) {
        jointOf_.assign(m_.nodes.size(), -1);
        std::vector<int> roots;
        const int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
        if (scene < static_cast<int>(m_.scenes.size()))
            roots = m_.scenes[static_cast<std::size_t>(scene)].nodes;
        else
            for (std::size_t i = 0; i < m_.nodes.size(); ++i) roots.push_back(static_cast<int>(i));
        for (int r : roots) visit(out, r, -1);
    }
    void visit(Model& out, int node, int parent) {
        if (failed()) return;
        if (node < 0 || node >= static_cast<int>(m_.nodes.size()))
            return fail("a node index out of range");
        if (jointOf_[static_cast<std::size_t>(node)] >= 0) {
            if (parent < 0) return;  // a root also listed as a child: once is enough
            return fail("a node with two parents");
        }
        const tg::Node& n = m_.nodes[static_cast<std::size_t>(node)];
        const int j = out.skeleton.size();
        jointOf_[static_cast<std::size_t>(node)] = j;
        order_.push_back(node);
        out.skeleton.names.push_back(n.name.empty() ? fmt::format("node{}", node) : n.name);
        out.skeleton.parents.push_back(parent);
        out.skeleton.rest.push_back(nodePose(n));
        for (int c : n.children) visit(out, c, j);
    }

    glm::mat4 restModel(const Skeleton& s, int j) const {
        glm::mat4 m(1.f);
        for (; j >= 0; j = s.parents[static_cast<std::size_t>(j)]) {
            const JointPose& p = s.rest[static_cast<std::size_t>(j)];
            m = glm::translate(glm::mat4(1.f), p.translation) * glm::mat4_cast(p.rotation) *
                glm::scale(glm::mat4(1.f), p.scale) * m;
        }
        return m;
    }

    // The skin's joints first (their inverse bind matrices from the file), then one entry for
    // each node that carries an unskinned mesh, which moves rigidly with that node.
    void buildPalette(Model& out) {
        if (!m_.skins.empty()) {
            const tg::Skin& skin = m_.skins.front();
            std::vector<float> ibm;
            if (skin.inverseBindMatrices >= 0) {
                AccessorReader r(m_, skin.inverseBindMatrices, "skin");
                if (r.components() != 16 || r.count() < skin.joints.size())
                    return fail("skin: bad inverse bind matrices");
                for (std::size_t i = 0; i < skin.joints.size(); ++i)
                    for (int c = 0; c < 16; ++c) ibm.push_back(r.get(i, c));
            }
            for (std::size_t i = 0; i < skin.joints.size(); ++i) {
                const int node = skin.joints[i];
                if (node < 0 || node >= static_cast<int>(jointOf_.size()) ||
                    jointOf_[static_cast<std::size_t>(node)] < 0)
                    return fail("skin: a joint outside the scene");
                out.paletteJoints.push_back(jointOf_[static_cast<std::size_t>(node)]);
                glm::mat4 m(1.f);
                if (!ibm.empty()) std::memcpy(glm::value_ptr(m), &ibm[i * 16], sizeof(float) * 16);
                out.inverseBind.push_back(mirror(m));
            }
        }
        for (std::size_t j = 0; j < order_.size(); ++j) {
            const tg::Node& n = m_.nodes[static_cast<std::size_t>(order_[j])];
            if (n.mesh < 0 || n.skin >= 0) continue;
            rigidEntry_[static_cast<int>(j)] = static_cast<int>(out.paletteJoints.size());
            out.paletteJoints.push_back(static_cast<int>(j));
            out.inverseBind.emplace_back(1.f);
        }
        if (static_cast<int>(out.paletteJoints.size()) > Model::kMaxJoints)
            return fail(
                fmt::format("{} joints (at most {})", out.paletteJoints.size(), Model::kMaxJoints));
    }

    void addMesh(Model& out, const tg::Node& node, int joint) {
        if (node.mesh >= static_cast<int>(m_.meshes.size()))
            return fail("a mesh index out of range");
        const tg::Mesh& mesh = m_.meshes[static_cast<std::size_t>(node.mesh)];
        if (node.skin >= static_cast<int>(m_.skins.size()))
            return fail("a skin index out of range");
        const bool skinned = out.posed && node.skin >= 0;
        // A flat model bakes its node into the vertices; a rigid part's vertices stay in the
        // node's space and a skinned mesh's in bind space.
        const glm::mat4 bake = out.posed ? glm::mat4(1.f) : restModel(out.skeleton, joint);
        const glm::mat3 bakeNormal = glm::transpose(glm::inverse(glm::mat3(bake)));
        const int rigid = out.posed && !skinned ? rigidEntry_.at(joint) : 0;
        // A skinned mesh's vertices are mirrored with the joints that move them (their inverse
        // binds are), so they turn about their own joints; their triangles turn over with them.
        const auto place = [skinned](glm::vec3 v) { return skinned ? mirror(v) : v; };
        for (const tg::Primitive& prim : mesh.primitives) {
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
            auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            const std::string what = fmt::format("mesh \"{}\"", mesh.name);
            if (attr("POSITION") < 0) return fail(what + ": no POSITION");
            AccessorReader pos(m_, attr("POSITION"), what.c_str());
            if (pos.components() != 3) return fail(what + ": POSITION is not 3 floats");
            vertices_ += pos.count();
            if (vertices_ > kMaxVertices)
                return fail(fmt::format("more than {} vertices", kMaxVertices));
            ModelPart part;
            part.vertices.resize(pos.count());
            for (std::size_t i = 0; i < pos.count(); ++i)
                part.vertices[i].position = glm::vec3(
                    bake * glm::vec4(place({pos.get(i, 0), pos.get(i, 1), pos.get(i, 2)}), 1.f));
            auto perVertex = [&](const char* name, int minComponents, auto&& set) {
                if (attr(name) < 0) return;
                AccessorReader r(m_, attr(name), what.c_str());
                if (r.count() != pos.count() || r.components() < minComponents)
                    return fail(fmt::format("{}: {} does not match POSITION", what, name));
                for (std::size_t i = 0; i < r.count(); ++i) set(part.vertices[i], r, i);
            };
            perVertex("NORMAL", 3, [&](ModelVertex& v, const AccessorReader& r, std::size_t i) {
                const glm::vec3 n = bakeNormal * mirror({r.get(i, 0), r.get(i, 1), r.get(i, 2)});
                v.normal = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0.f, 1.f, 0.f);
            });
            perVertex("TEXCOORD_0", 2, [](ModelVertex& v, const AccessorReader& r, std::size_t i) {
                v.uv = {r.get(i, 0), r.get(i, 1)};
            });
            perVertex("COLOR_0", 3, [](ModelVertex& v, const AccessorReader& r, std::size_t i) {
                for (int c = 0; c < 4; ++c) {
                    const float f = c < r.components() ? r.get(i, c) : 1.f;
                    v.color[c] = static_cast<std::uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f);
                }
            });
            if (skinned) {
                const int jointCount = static_cast<int>(m_.skins.front().joints.size());
                perVertex("JOINTS_0", 4,
                          [&](ModelVertex& v, const AccessorReader& r, std::size_t i) {
                              for (int c = 0; c < 4; ++c) {
                                  const std::uint32_t k = r.integer(i, c);
                                  if (k >= static_cast<std::uint32_t>(jointCount))
                                      return fail(what + ": a vertex names a joint the skin lacks");
                                  v.joints[c] = static_cast<std::uint8_t>(k);
                              }
                          });
                perVertex("WEIGHTS_0", 4,
                          [](ModelVertex& v, const AccessorReader& r, std::size_t i) {
                              glm::vec4 w(r.get(i, 0), r.get(i, 1), r.get(i, 2), r.get(i, 3));
                              const float sum = w.x + w.y + w.z + w.w;
                              v.weights = sum > 0.f ? w / sum : glm::vec4(1.f, 0.f, 0.f, 0.f);
                          });
            } else {
                for (ModelVertex& v : part.vertices)
                    v.joints = glm::u8vec4(static_cast<std::uint8_t>(rigid), 0, 0, 0);
            }
            if (prim.indices >= 0) {
                AccessorReader idx(m_, prim.indices, what.c_str());
                indices_ += idx.count();
                if (indices_ > kMaxIndices)
                    return fail(fmt::format("more than {} indices", kMaxIndices));
                part.indices.resize(idx.count());
                for (std::size_t i = 0; i < idx.count(); ++i) {
                    part.indices[i] = idx.index(i);
                    if (part.indices[i] >= pos.count())
                        return fail(what + ": an index past the vertices");
                }
            } else {
                indices_ += pos.count();
                if (indices_ > kMaxIndices)
                    return fail(fmt::format("more than {} indices", kMaxIndices));
                part.indices.resize(pos.count());
                for (std::size_t i = 0; i < pos.count(); ++i)
                    part.indices[i] = static_cast<std::uint32_t>(i);
            }
            if (part.indices.size() < 3) continue;
            part.indices.resize(part.indices.size() / 3 * 3);
            if (skinned)
                for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3)
                    std::swap(part.indices[t + 1], part.indices[t + 2]);
            if (prim.material >= 0 && prim.material < static_cast<int>(m_.materials.size())) {
                const tg::PbrMetallicRoughness& pbr =
                    m_.materials[static_cast<std::size_t>(prim.material)].pbrMetallicRoughness;
                if (pbr.baseColorFactor.size() == 4 && !allFinite(pbr.baseColorFactor))
                    return fail(what + ": a base colour that is not finite");
                if (pbr.baseColorFactor.size() == 4)
                    part.baseColor = {pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                      pbr.baseColorFactor[2], pbr.baseColorFactor[3]};
                const int tex = pbr.baseColorTexture.index;
                if (tex >= 0 && tex < static_cast<int>(m_.textures.size()))
                    part.image = m_.textures[static_cast<std::size_t>(tex)].source;
            }
            out.parts.push_back(std::move(part));
        }
    }

    void addClip(Model& out, const tg::Animation& a) {
        Clip clip;
        clip.name = a.name.empty() ? fmt::format("clip{}", out.clips.size()) : a.name;
        const std::string what = fmt::format("clip \"{}\"", clip.name);
        for (const tg::AnimationChannel& ch : a.channels) {
            Channel c;
            if (ch.target_path == "translation")
                c.path = ChannelPath::Translation;
            else if (ch.target_path == "rotation")
                c.path = ChannelPath::Rotation;
            else if (ch.target_path == "scale")
                c.path = ChannelPath::Scale;
            else
                continue;  // morph weights are not played
            if (ch.target_node < 0 || ch.target_node >= static_cast<int>(jointOf_.size()) ||
                jointOf_[static_cast<std::size_t>(ch.target_node)] < 0)
                continue;  // a node outside the scene moves nothing we draw
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size()))
                return fail(what + ": bad sampler");
            const tg::AnimationSampler& s = a.samplers[static_cast<std::size_t>(ch.sampler)];
            c.joint = jointOf_[static_cast<std::size_t>(ch.target_node)];
            c.interpolation = s.interpolation == "STEP"          ? Interpolation::Step
                              : s.interpolation == "CUBICSPLINE" ? Interpolation::CubicSpline
                                                                 : Interpolation::Linear;
            AccessorReader in(m_, s.input, what.c_str()), outR(m_, s.output, what.c_str());
            const int width = c.path == ChannelPath::Rotation ? 4 : 3;
            const std::size_t perKey = c.interpolation == Interpolation::CubicSpline ? 3 : 1;
            if (failed()) return;
            if (in.count() == 0 || outR.components() != width ||
                outR.count() != in.count() * perKey)
                return fail(what + ": keys and values do not match");
            keys_ += outR.count() * static_cast<std::size_t>(width);
            if (keys_ > kMaxKeys) return fail(fmt::format("more than {} animation keys", kMaxKeys));
            c.firstKey = static_cast<std::uint32_t>(clip.times.size());
            c.keyCount = static_cast<std::uint32_t>(in.count());
            c.firstValue = static_cast<std::uint32_t>(clip.values.size());
            float last = -1.f;
            for (std::size_t i = 0; i < in.count(); ++i) {
                const float t = in.get(i, 0);
                if (t < last) return fail(what + ": key times go backwards");
                last = t;
                clip.times.push_back(t);
            }
            // Values (and spline tangents) mirrored as the nodes are: translations flip x,
            // rotations their y and z, scales stay.
            for (std::size_t i = 0; i < outR.count(); ++i)
                for (int k = 0; k < width; ++k) {
                    const float v = outR.get(i, k);
                    const bool flip = c.path == ChannelPath::Translation
                                          ? k == 0
                                          : c.path == ChannelPath::Rotation && (k == 1 || k == 2);
                    clip.values.push_back(flip ? -v : v);
                }
            clip.duration = std::max(clip.duration, last);
            clip.channels.push_back(c);
        }
        out.clips.push_back(std::move(clip));
    }

    void readImages(Model& out) {
        for (const tg::Image& img : m_.images) {
            ModelImage mi;
            const std::size_t w = img.width > 0 ? static_cast<std::size_t>(img.width) : 0;
            const std::size_t h = img.height > 0 ? static_cast<std::size_t>(img.height) : 0;
            const std::size_t comp =
                img.component > 0 ? static_cast<std::size_t>(img.component) : 0;
            if (w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && img.bits == 8 &&
                comp >= 3 && comp <= 4 && img.image.size() >= w * h * comp) {
                mi.width = img.width;
                mi.height = img.height;
                mi.rgba.resize(w * h * 4);
                for (std::size_t p = 0; p < w * h; ++p)
                    for (std::size_t c = 0; c < 4; ++c)
                        mi.rgba[p * 4 + c] = c < comp ? img.image[p * comp + c] : 255;
            }
            out.images.push_back(std::move(mi));
        }
        for (ModelPart& p : out.parts)
            if (p.image >= static_cast<int>(out.images.size()) ||
                (p.image >= 0 && out.images[static_cast<std::size_t>(p.image)].rgba.empty()))
                p.image = -1;
    }

    // Bounds of the rest pose, for culling and picking.
    void bounds(Model& out) {
        std::vector<glm::mat4> pal;
        for (std::size_t e = 0; e < out.paletteJoints.size(); ++e)
            pal.push_back(restModel(out.skeleton, out.paletteJoints[e]) * out.inverseBind[e]);
        bool first = true;
        for (const ModelPart& part : out.parts)
            for (const ModelVertex& v : part.vertices) {
                glm::vec3 p = v.position;
                if (out.posed && v.joints[0] < pal.size())
                    p = glm::vec3(pal[v.joints[0]] * glm::vec4(p, 1.f));
                out.boundsMin = first ? p : glm::min(out.boundsMin, p);
                out.boundsMax = first ? p : glm::max(out.boundsMax, p);
                first = false;
            }
    }

    const tg::Model& m_;
    std::vector<int> jointOf_;  // skeleton joint of each glTF node, -1 outside the scene
    std::vector<int> order_;    // glTF node of each skeleton joint
    std::map<int, int> rigidEntry_;
    std::size_t vertices_ = 0, indices_ = 0, keys_ = 0;
};

// The model's own files (a .gltf's buffers) are read through these: only plain relative paths
// below the model's folder, no "..", no absolute path, no link that leads out of it, and no
// file past the size limit.
struct FileRule {
    std::string baseDir;  // the model's folder, as handed to the reader
    std::string refused;  // why a file was refused, for the message
};

std::string expandPath(const std::string& path, void* user) {
    auto& rule = *static_cast<FileRule*>(user);
    std::string_view rel = path;
    if (!rule.baseDir.empty() && rel.rfind(rule.baseDir + "/", 0) == 0)
        rel.remove_prefix(rule.baseDir.size() + 1);
    else if (!rule.baseDir.empty())
        rel = {};
    if (std::string why = unsafePathReason(rel); !why.empty()) {
        if (rule.refused.empty())
            rule.refused = fmt::format("file \"{}\" {}: it must stay in the model's folder",
                                       std::string(rel), why);
        return {};
    }
    return path;
}

bool insideFolder(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder.empty() ? "." : folder, ec);
    if (ec) return false;
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    return b == base.end() && r != real.end();
}

bool fileExistsInFolder(const std::string& path, void* user) {
    auto& rule = *static_cast<FileRule*>(user);
    if (path.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    if (!insideFolder(rule.baseDir, path)) {
        if (rule.refused.empty())
            rule.refused = fmt::format("file \"{}\" leads out of the model's folder", path);
        return false;
    }
    return true;
}

bool readFileInFolder(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                      void* user) {
    if (!fileExistsInFolder(path, user)) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > gltfLimits().fileBytes) {
        if (err) *err += fmt::format("{} is larger than {} bytes\n", path, gltfLimits().fileBytes);
        return false;
    }
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        if (err) *err += "cannot read " + path + "\n";
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are not written\n";
    return false;
}

// Images decode only when their header names a size a model may hold.
bool loadImage(tg::Image* image, int index, std::string* err, std::string* warn, int w, int h,
               const unsigned char* bytes, int size, void* user) {
    int width = 0, height = 0;
    if (!imageSize(bytes, static_cast<std::size_t>(size), width, height) || width <= 0 ||
        height <= 0 || static_cast<std::size_t>(width) > kMaxImageSide ||
        static_cast<std::size_t>(height) > kMaxImageSide) {
        if (err)
            *err += fmt::format("image {}: not a PNG or JPEG of at most {} pixels a side\n", index,
                                kMaxImageSide);
        return false;
    }
    return tg::LoadImageData(image, index, err, warn, w, h, bytes, size, user);
}

// The longest "data:" string in a glTF's JSON: embedded data is meant for small things.
std::size_t longestDataUri(std::string_view json) {
    std::size_t longest = 0;
    for (std::size_t at = json.find("\"data:"); at != std::string_view::npos;
         at = json.find("\"data:", at + 1)) {
        const std::size_t end = json.find('"', at + 1);
        longest = std::max(longest, (end == std::string_view::npos ? json.size() : end) - at - 1);
    }
    return longest;
}

}  // namespace

GltfLimits& gltfLimits() {
    static GltfLimits limits;
    return limits;
}

bool imageSize(const unsigned char* b, std::size_t n, int& width, int& height) {
    const auto be = [b](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
        return v;
    };
    if (n >= 24 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0 &&
        std::memcmp(b + 12, "IHDR", 4) == 0) {
        const std::uint32_t w = be(16, 4), h = be(20, 4);
        if (w > 1u << 30 || h > 1u << 30) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (n >= 4 && b[0] == 0xff && b[1] == 0xd8) {
        // JPEG: walk the segments to the first frame header (SOF0 to SOF15 but DHT, JPG, DAC).
        for (std::size_t at = 2; at + 9 <= n;) {
            if (b[at] != 0xff) return false;
            const unsigned char marker = b[at + 1];
            const std::size_t length = be(at + 2, 2);
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                marker != 0xcc) {
                height = static_cast<int>(be(at + 5, 2));
                width = static_cast<int>(be(at + 7, 2));
                return true;
            }
            if (length < 2) return false;
            at += 2 + length;
        }
    }
    return false;
}

std::shared_ptr<const Model> loadGltfBytes(const std::string& bytes, const std::string& baseDir,
                                           bool binary, std::string& problem) {
    const GltfLimits& limits = gltfLimits();
    problem.clear();
    if (bytes.size() > limits.fileBytes) {
        problem = fmt::format("{} bytes, more than the {} a model may have", bytes.size(),
                              limits.fileBytes);
        return nullptr;
    }
    // The JSON: all of a .gltf, the first chunk of a .glb (its length checked by the reader).
    std::string_view json = bytes;
    if (binary && bytes.size() >= 20) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 12, 4);
        json = json.substr(20, length);
    }
    if (const std::size_t uri = longestDataUri(json); uri > limits.dataUriBytes) {
        problem = fmt::format(
            "embedded data of {} bytes (at most {}: keep larger data in the "
            "binary chunk or a file beside the model)",
            uri, limits.dataUriBytes);
        return nullptr;
    }
    // Nothing the reader or the import throws leaves here: a damaged file is a named problem.
    try {
        tg::TinyGLTF reader;
        FileRule rule{baseDir, {}};
        reader.SetFsCallbacks(
            {&fileExistsInFolder, &expandPath, &readFileInFolder, &writeNothing, &rule});
        reader.SetImageLoader(&loadImage, nullptr);
        tg::Model file;
        std::string err, warn;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto size = static_cast<unsigned int>(bytes.size());
        const bool ok =
            binary ? reader.LoadBinaryFromMemory(&file, &err, &warn, data, size, baseDir)
                   : reader.LoadASCIIFromString(&file, &err, &warn, bytes.data(), size, baseDir);
        if (!ok || !rule.refused.empty()) {
            problem = !rule.refused.empty()
                          ? rule.refused
                          : "not a glTF 2.0 file" + (err.empty() ? std::string() : ": " + err);
            while (!problem.empty() && (problem.back() == '\n' || problem.back() == ' '))
                problem.pop_back();
            return nullptr;
        }
        auto model = std::make_shared<Model>();
        gProblem = &problem;
        Importer(file).run(*model);
        gProblem = nullptr;
        if (!problem.empty()) return nullptr;
        return model;
    } catch (const std::exception& e) {
        gProblem = nullptr;
        problem = fmt::format("cannot be read: {}", e.what());
    } catch (...) {
        gProblem = nullptr;
        problem = "cannot be read";
    }
    return nullptr;
}

std::shared_ptr<const Model> loadGltf(const std::string& fullPath, std::string& problem) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fullPath, ec);
    if (ec) {
        problem = "cannot be read";
        return nullptr;
    }
    if (size > gltfLimits().fileBytes) {
        problem = fmt::format("{} bytes, more than the {} a model may have", size,
                              gltfLimits().fileBytes);
        return nullptr;
    }
    std::string bytes;
    if (!readWholeFile(fullPath, bytes)) {
        problem = "cannot be read";
        return nullptr;
    }
    const bool binary = !hasExtension(fullPath, ".gltf");
    const std::size_t slash = fullPath.rfind('/');
    auto model = loadGltfBytes(bytes, slash == std::string::npos ? "" : fullPath.substr(0, slash),
                               binary, problem);
    if (model) std::const_pointer_cast<Model>(model)->file = fullPath;
    return model;
}

int Skeleton::find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const Clip* Model::clip(std::string_view name) const {
    for (const Clip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace engine
