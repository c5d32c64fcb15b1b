/*
 * Both hooks announce the change, so colliders below look up their body again.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics_world.h"

namespace engine {

void RigidBody::onEnable() {
    runtime().model<PhysicsWorld>().bodiesChanged(object());
}

void RigidBody::onDisable() {
    runtime().model<PhysicsWorld>().bodiesChanged(object());
}

} // namespace engine
