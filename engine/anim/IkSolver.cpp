#include "engine/anim/IkSolver.h"

namespace engine {

const IkEffector* IkSolver::find(std::string_view effector) const {
    for (const IkEffector& e : effectors)
        if (e.name == effector) return &e;
    return nullptr;
}

float IkSolver::positionWeight(std::string_view effector) const {
    const IkEffector* e = find(effector);
    return e ? e->positionWeight : 0.f;
}

float IkSolver::rotationWeight(std::string_view effector) const {
    const IkEffector* e = find(effector);
    return e ? e->rotationWeight : 0.f;
}

IkEffector& IkSolver::effectorNamed(std::string_view effector) {
    if (const IkEffector* e = find(effector)) return const_cast<IkEffector&>(*e);
    IkEffector e;
    e.name = std::string(effector);
    effectors.push_back(std::move(e));
    return effectors.back();
}

}  // namespace engine

#include "engine/anim/Pose.h"
#include "engine/scene/Object.h"

namespace engine {

void IkSolver::apply(const Model& model, const glm::mat4& modelToWorld, std::span<JointPose> local,
                     std::span<glm::mat4> joints) const {
    const glm::mat4 worldToModel = glm::inverse(modelToWorld);
    const glm::quat modelRotation = glm::quat_cast(glm::mat3(modelToWorld));
    for (const IkEffector& e : effectors) {
        const Object* target = e.target.get();
        if (!target || e.joint.empty() || (e.positionWeight <= 0.f && e.rotationWeight <= 0.f))
            continue;
        const TwoBoneChain chain =
            TwoBoneChain::ending(model.skeleton, model.skeleton.find(e.joint));
        if (chain.root < 0) continue;
        const glm::vec3 goal = glm::vec3(worldToModel * glm::vec4(target->node().position(), 1.f));
        glm::vec3 pole;
        const Object* p = e.pole.get();
        if (p) pole = glm::vec3(worldToModel * glm::vec4(p->node().position(), 1.f));
        solveTwoBone(model.skeleton, chain, goal, p ? &pole : nullptr,
                     std::min(e.positionWeight, 1.f), local, joints);
        orientEnd(model.skeleton, chain,
                  glm::normalize(glm::inverse(modelRotation) * target->node().rotation()),
                  std::min(e.rotationWeight, 1.f), local, joints);
    }
}

}  // namespace engine
