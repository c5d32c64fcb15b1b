/*
 * A body's coming and its going make the same call, so colliders on its object and below gain or
 * lose it by one path, the physics world's.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"

namespace engine {

void RigidBody::onEnable() {
    runtime().model<PhysicsWorld>().bodiesChanged(object());
}

void RigidBody::onDisable() {
    runtime().model<PhysicsWorld>().bodiesChanged(object());
}

void RigidBody::describe(KindRegistry& registry) {
    registry.add<RigidBody>("RigidBody")
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezeRotation", &RigidBody::freezeRotation);
}

} // namespace engine
