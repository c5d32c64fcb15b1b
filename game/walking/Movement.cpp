/*
 * Adds velocity times frame time to the object's position each frame, so the distance covered does
 * not depend on the frame rate.
 */
#include "game/walking/Movement.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace game {

void Movement::onUpdate() {
    transform().setPosition(transform().position() +
                            movementVector * runtime().clock().deltaTime());
}

void Movement::describe(engine::KindRegistry& registry) {
    registry.add<Movement>("Movement").field("movementVector", &Movement::movementVector);
}

} // namespace game
