#pragma once
// A full-body IK rig's weights, as data for the animation system: for each effector ("body",
// "leftHand", "rightHand", "leftFoot", "rightFoot", ...) how strongly it pulls the pose to its
// target position and rotation, 0..1.
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Reflect.h"

namespace engine {

struct IkEffector {
    ENGINE_RECORD(IkEffector)
    std::string name;
    float positionWeight = 0.f;
    float rotationWeight = 0.f;

    template <class R>
    static void reflect(R& r) {
        r.field("name", &IkEffector::name)
            .field("positionWeight", &IkEffector::positionWeight)
            .field("rotationWeight", &IkEffector::rotationWeight);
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

    template <class R>
    static void reflect(R& r) { r.field("effectors", &IkSolver::effectors); }

private:
    IkEffector& effectorNamed(std::string_view effector);
};

}  // namespace engine
