#include "engine/data/EngineTypes.h"

#include "engine/data/Reflect.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {
void reflectBoxCollider(Reflector<BoxCollider>& r) {
    r.field("center", &BoxCollider::center).field("size", &BoxCollider::size).field("isTrigger", &BoxCollider::isTrigger);
}
void reflectRigidbody(Reflector<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity);
}
}  // namespace

void registerEngineTypes() {
    Types::component<BoxCollider>(&reflectBoxCollider);
    Types::component<Rigidbody>(&reflectRigidbody);
}

}  // namespace engine
