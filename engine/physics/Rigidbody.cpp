/*
 * Registers a body with the current world's physics for its lifetime; switching it only moves the
 * body epoch on.
 */
#include "engine/app/World.h"
#include "engine/physics/Physics.h"

namespace engine {

void Rigidbody::awake() {
    World::current().physics.add(*this);
}
void Rigidbody::onDestroy() {
    World::current().physics.remove(*this);
}
void Rigidbody::enabledChanged() {
    World::current().physics.bodiesChanged();
}

}  // namespace engine
