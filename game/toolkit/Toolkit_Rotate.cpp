/*
 * Each frame turns the object by its three rates scaled with the frame's time, through a TurnStep
 * kept as a member.
 */
#include "game/toolkit/Toolkit_Rotate.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void Toolkit_Rotate::onUpdate() {
    const float dt = runtime().clock().deltaTime();
    // A zero step would turn nothing, so the transform is left unwritten.
    if (dt == 0.0F) {
        return;
    }
    turn_.apply(transform(), glm::vec3(X, Y, Z) * dt);
}

void Toolkit_Rotate::describe(engine::KindRegistry& registry) {
    registry.add<Toolkit_Rotate>("Toolkit_Rotate")
        .field("X", &Toolkit_Rotate::X)
        .field("Y", &Toolkit_Rotate::Y)
        .field("Z", &Toolkit_Rotate::Z);
}

} // namespace game
