#include "engine/look/IkSolver.h"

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
    effectors.push_back({std::string(effector), 0.f, 0.f});
    return effectors.back();
}

}  // namespace engine
