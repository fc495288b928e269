#pragma once
// A character's IK rig: for each effector ("body", "leftHand", "rightHand", "leftFoot",
// "rightFoot", ...) how strongly it pulls the pose to its target's position and rotation, 0..1.
// An effector that names an end joint of the model and a target bends that joint's two-bone
// chain (shoulder, elbow, wrist) to reach the target, towards the pole object when there is one;
// the Animator on the same object runs it after the clips.
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Model.h"
#include "engine/anim/Pose.h"
#include "engine/data/Reflect.h"

namespace engine {

struct IkEffector {
    ENGINE_RECORD(IkEffector)
    std::string name;
    float positionWeight = 0.f;
    float rotationWeight = 0.f;
    std::string joint;  // the chain's end joint in the model
    Ref<Object> target;
    Ref<Object> pole;  // optional: the middle joint bends towards it

    template <class R>
    static void reflect(R& r) {
        r.field("name", &IkEffector::name)
            .field("positionWeight", &IkEffector::positionWeight)
            .field("rotationWeight", &IkEffector::rotationWeight)
            .field("joint", &IkEffector::joint)
            .field("target", &IkEffector::target)
            .field("pole", &IkEffector::pole);
    }
};

// One effector's pull, as it stood when the animator ran its frame: the pose is bent from these
// values whenever it is worked out.
struct IkAim {
    TwoBoneChain chain;
    glm::vec3 target{0.f};  // world space
    glm::quat targetRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 pole{0.f};
    bool hasPole = false;
    float positionWeight = 0.f, rotationWeight = 0.f;
};

class IkSolver : public Component {
    ENGINE_COMPONENT(IkSolver)
public:
    std::vector<IkEffector> effectors;

    // Setting a weight of an effector not listed yet adds it.
    void setPositionWeight(std::string_view effector, float w) {
        effectorNamed(effector).positionWeight = w;
    }
    void setRotationWeight(std::string_view effector, float w) {
        effectorNamed(effector).rotationWeight = w;
    }
    float positionWeight(std::string_view effector) const;  // 0 for an unknown effector
    float rotationWeight(std::string_view effector) const;
    const IkEffector* find(std::string_view effector) const;

    // Where each effector that bends a chain of `model` pulls now (its target's world pose,
    // its pole's, its weights), into `out` as far as it has room; the count written. Effectors
    // without a joint of the model or a live target, or with no weight, pull nowhere.
    std::size_t aim(const Model& model, std::span<IkAim> out) const;
    // Bends the chains of a model posed by `local` / `joints` (model space) drawn with
    // `modelToWorld` towards the aims taken before.
    static void bend(const Model& model, const glm::mat4& modelToWorld, std::span<const IkAim> aims,
                     std::span<JointPose> local, std::span<glm::mat4> joints);

    // The authored rig's mistakes: a joint the driven model lacks or that ends no two-bone chain,
    // a joint without a target, a rig no Animator on its object runs.
    static std::vector<std::string> problemsIn(const Template& t, int object, const IkSolver& ik);

    template <class R>
    static void reflect(R& r) {
        r.field("effectors", &IkSolver::effectors);
    }

private:
    IkEffector& effectorNamed(std::string_view effector);

    // Each effector's chain in the last model it bent, found by the joint's name once.
    struct KnownChain {
        const Model* model = nullptr;
        std::string joint;
        TwoBoneChain chain;
    };
    mutable std::vector<KnownChain> chains_;
};

// The model renderer an Animator on a template's object drives: the first on the object or
// below it; null when there is none.
class Renderer;
const Renderer* templateModelRenderer(const Template& t, int object);

}  // namespace engine
