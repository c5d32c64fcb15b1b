/*
 * Enters a collider into the physics world on enable, takes it out on disable, and supplies
 * default bounds and shape placement built on worldShape().
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/kinds.h"

namespace engine {

RigidBody* Collider::attachedBody() const {
    // Asks the object rather than reading body_, which is found only once the collider enters the
    // world.
    return object().getInParent<RigidBody>();
}

SceneObject& Collider::hitObject() const {
    RigidBody* body = attachedBody();
    return body != nullptr ? body->object() : object();
}

Aabb Collider::worldBounds() const {
    return bounds(worldShape());
}

void Collider::placeShape(Shape& shape) const {
    shape = worldShape();
}

void Collider::onEnable() {
    runtime().model<PhysicsWorld>().add(*this);
}

void Collider::onDisable() {
    runtime().model<PhysicsWorld>().remove(*this);
}

void Collider::describe(KindRegistry& registry) {
    registry.add<Collider>("Collider")
        .field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center);
}

} // namespace engine
