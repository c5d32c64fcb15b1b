/*
 * Turns the object a step further in every update, packing the three angles into one vector for
 * the shared turn_ helper.
 */
#include "game/combat/Indicator.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace game {

void Indicator::onUpdate() {
    turn_.apply(transform(), glm::vec3(x, y, z));
}

void Indicator::describe(engine::KindRegistry& registry) {
    registry.add<Indicator>("Indicator")
        .field("x", &Indicator::x)
        .field("y", &Indicator::y)
        .field("z", &Indicator::z);
}

} // namespace game
