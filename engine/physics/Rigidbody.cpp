#include "engine/physics/Physics.h"
#include "engine/scene/SceneContext.h"

namespace engine {

void Rigidbody::awake() {
    physics().add(*this);
}
void Rigidbody::onDestroy() {
    physics().remove(*this);
}
void Rigidbody::enabledChanged() {
    physics().bodiesChanged();
}

}  // namespace engine
