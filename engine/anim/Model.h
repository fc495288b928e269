#pragma once
// A model as the runtime uses it, made once at load from a glTF file or its cooked file: the node
// tree as a skeleton (parents before children, rest pose), the clips as tracks (and, imported,
// as the file's own key arrays), and the meshes as
// vertex arrays whose joints index a palette (joint + inverse bind matrix). A model without skin
// and without clips is flattened into model space and needs no palette.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ClipTracks.h"

namespace engine {

struct JointPose {
    glm::vec3 translation{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
};

struct Skeleton {
    std::vector<std::string> names;
    std::vector<int> parents;  // -1 for a root; a parent always comes before its children
    std::vector<JointPose> rest;

    int size() const { return static_cast<int>(parents.size()); }
    int find(std::string_view name) const;  // -1 when absent
};

enum class ChannelPath : std::uint8_t { Translation, Rotation, Scale };
enum class Interpolation : std::uint8_t { Linear, Step, CubicSpline };

// One animated property of one joint. Its key times are times[firstKey .. firstKey+keyCount);
// its values start at values[firstValue], 3 or 4 floats a key (cubic splines: in-tangent,
// value, out-tangent a key).
struct Channel {
    int joint = 0;
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::uint32_t firstKey = 0, keyCount = 0, firstValue = 0;
};

struct Clip {
    std::string name;
    float duration = 0.f;
    // The keys as the model file has them; a cooked model has none, only its tracks.
    std::vector<Channel> channels;
    std::vector<float> times;
    std::vector<float> values;
    ClipTracks tracks;  // what the animation jobs sample
};

struct ModelVertex {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    glm::vec2 uv{0.f};
    glm::u8vec4 color{255, 255, 255, 255};
    glm::u8vec4 joints{0, 0, 0, 0};  // palette entries
    glm::vec4 weights{1.f, 0.f, 0.f, 0.f};
};

struct ModelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// One glTF primitive: triangles drawn with one material.
struct ModelPart {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    glm::vec4 baseColor{1.f};
    int image = -1;  // into Model::images
};

struct Model {
    static constexpr int kMaxJoints = 64;  // the skinning shader's palette

    std::string file;
    Skeleton skeleton;
    std::vector<int> paletteJoints;      // the skeleton joint of each palette entry
    std::vector<glm::mat4> inverseBind;  // per palette entry
    std::vector<ModelPart> parts;
    std::vector<ModelImage> images;
    std::vector<Clip> clips;
    bool posed = false;  // drawn with joint matrices (skinned or moving parts); else flat
    glm::vec3 boundsMin{0.f}, boundsMax{0.f};

    const Clip* clip(std::string_view name) const;
};

}  // namespace engine
