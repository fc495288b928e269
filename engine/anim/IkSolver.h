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

class IkSolver : public Component {
    ENGINE_COMPONENT(IkSolver)
public:
    std::vector<IkEffector> effectors;

    // Setting a weight of an effector not listed yet adds it.
    void setPositionWeight(std::string_view effector, float w) { effectorNamed(effector).positionWeight = w; }
    void setRotationWeight(std::string_view effector, float w) { effectorNamed(effector).rotationWeight = w; }
    float positionWeight(std::string_view effector) const;  // 0 for an unknown effector
    float rotationWeight(std::string_view effector) const;
    const IkEffector* find(std::string_view effector) const;

    // Bends the chains of a model posed by `local` / `joints` (model space) drawn with
    // `modelToWorld`; effectors without a joint of the model or a live target do nothing.
    void apply(const Model& model, const glm::mat4& modelToWorld, std::span<JointPose> local,
               std::span<glm::mat4> joints) const;

    // The authored rig's mistakes: a joint the driven model lacks or that ends no two-bone chain,
    // a joint without a target, a rig no Animator on its object runs.
    static std::vector<std::string> problemsIn(const Template& t, int object, const IkSolver& ik);

    template <class R>
    static void reflect(R& r) { r.field("effectors", &IkSolver::effectors); }

private:
    IkEffector& effectorNamed(std::string_view effector);
};

}  // namespace engine
