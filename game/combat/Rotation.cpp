/*
 * Spins the object in every update by passing turn_ a step whose X and Z parts are zero.
 */
#include "game/combat/Rotation.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace game {

void Rotation::onUpdate() {
    turn_.apply(transform(), glm::vec3(0.0f, speed, 0.0f));
}

void Rotation::describe(engine::KindRegistry& registry) {
    registry.add<Rotation>("Rotation").field("speed", &Rotation::speed);
}

} // namespace game
