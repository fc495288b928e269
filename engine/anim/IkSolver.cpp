#include "engine/anim/IkSolver.h"

#include <algorithm>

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

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/anim/ModelFile.h"
#include "engine/anim/Pose.h"
#include "engine/data/Template.h"
#include "engine/look/Renderer.h"
#include "engine/scene/Object.h"

namespace engine {

namespace {

template <class C>
const C* protoOn(const ProtoObject& o) {
    for (const ProtoComponent& pc : o.components)
        if (const auto* c = dynamic_cast<const C*>(pc.proto.get())) return c;
    return nullptr;
}

}  // namespace

// The model renderer the object's Animator drives: the first on the object or below it (objects
// are stored parents first, so a subtree follows its root).
const Renderer* templateModelRenderer(const Template& t, int object) {
    const auto isBelow = [&](int o) {
        for (; o >= 0; o = t.objects[static_cast<std::size_t>(o)].parent)
            if (o == object) return true;
        return false;
    };
    std::vector<int> order{object};
    for (int i = object + 1; i < static_cast<int>(t.objects.size()) && isBelow(i); ++i)
        order.push_back(i);
    // The animator searches the object's own components first, then its children depth first.
    for (int i : order)
        for (const ProtoComponent& pc : t.objects[static_cast<std::size_t>(i)].components)
            if (const auto* r = dynamic_cast<const Renderer*>(pc.proto.get()); r && modelFileOf(*r))
                return r;
    return nullptr;
}

std::vector<std::string> IkSolver::problemsIn(const Template& t, int object, const IkSolver& ik) {
    std::vector<std::string> out;
    const ProtoObject& o = t.objects[static_cast<std::size_t>(object)];
    bool chains = false;
    for (const IkEffector& e : ik.effectors) chains = chains || !e.joint.empty();
    if (!chains) return out;
    if (!protoOn<Animator>(o))
        out.emplace_back("IkSolver: no Animator on the object bends its chains");
    const Renderer* r = templateModelRenderer(t, object);
    for (std::size_t i = 0; i < ik.effectors.size(); ++i) {
        const IkEffector& e = ik.effectors[i];
        if (e.joint.empty()) continue;
        const std::string at = fmt::format("IkSolver.effectors[{}]", i);
        if (e.target.localObject < 0 && e.target.path.empty())
            out.push_back(
                fmt::format("{}.target: the effector of joint \"{}\" needs a target", at, e.joint));
        if (!r) {
            out.push_back(fmt::format("{}.joint: no model on the object or below has joint \"{}\"",
                                      at, e.joint));
            continue;
        }
        // The joints are checked where the model is read whole (the content check); a run
        // reads it later, and a joint it lacks then bends nothing.
        const Model* m = modelFileOf(*r)->ifAskedFor();
        if (!m) continue;
        const Skeleton& sk = m->skeleton;
        const int j = sk.find(e.joint);
        if (j < 0)
            out.push_back(
                fmt::format("{}.joint: {} has no joint \"{}\"", at, r->mesh.name, e.joint));
        else if (TwoBoneChain::ending(sk, j).root < 0)
            out.push_back(
                fmt::format("{}.joint: \"{}\" in {} has no parent and grandparent to bend", at,
                            e.joint, r->mesh.name));
    }
    return out;
}

std::size_t IkSolver::aim(const Model& model, std::span<IkAim> out) const {
    if (chains_.size() < effectors.size()) chains_.resize(effectors.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < effectors.size() && n < out.size(); ++i) {
        const IkEffector& e = effectors[i];
        const Object* target = e.target.get();
        if (!target || e.joint.empty() || (e.positionWeight <= 0.f && e.rotationWeight <= 0.f))
            continue;
        KnownChain& k = chains_[i];
        if (k.model != &model || k.joint != e.joint) {
            k.model = &model;
            k.joint = e.joint;
            k.chain = TwoBoneChain::ending(model.skeleton, model.skeleton.find(e.joint));
        }
        if (k.chain.root < 0) continue;
        IkAim& a = out[n++];
        a.chain = k.chain;
        a.target = target->node().position();
        a.targetRotation = target->node().rotation();
        const Object* p = e.pole.get();
        a.hasPole = p != nullptr;
        if (p) a.pole = p->node().position();
        a.positionWeight = std::min(e.positionWeight, 1.f);
        a.rotationWeight = std::min(e.rotationWeight, 1.f);
    }
    return n;
}

void IkSolver::bend(const Model& model, const glm::mat4& modelToWorld, std::span<const IkAim> aims,
                    std::span<JointPose> local, std::span<glm::mat4> joints) {
    if (aims.empty()) return;
    const glm::mat4 worldToModel = glm::inverse(modelToWorld);
    const glm::quat modelRotation = glm::quat_cast(glm::mat3(modelToWorld));
    for (const IkAim& a : aims) {
        const glm::vec3 goal = glm::vec3(worldToModel * glm::vec4(a.target, 1.f));
        glm::vec3 pole;
        if (a.hasPole) pole = glm::vec3(worldToModel * glm::vec4(a.pole, 1.f));
        solveTwoBone(model.skeleton, a.chain, goal, a.hasPole ? &pole : nullptr, a.positionWeight,
                     local, joints);
        orientEnd(model.skeleton, a.chain,
                  glm::normalize(glm::inverse(modelRotation) * a.targetRotation), a.rotationWeight,
                  local, joints);
    }
}

}  // namespace engine
