/*
 * Turns the object each frame by its per-second rates times the frame's duration, so the speed
 * does not depend on the frame rate: with X at 90, a frame of 0.02 s turns 1.8 degrees.
 */
#include "game/frontend/LoadingRotater.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void LoadingRotater::onUpdate() {
    turn_.apply(transform(), glm::vec3(X, Y, Z) * runtime().clock().deltaTime());
}

void LoadingRotater::describe(engine::KindRegistry& registry) {
    registry.add<LoadingRotater>("LoadingRotater")
        .field("X", &LoadingRotater::X)
        .field("Y", &LoadingRotater::Y)
        .field("Z", &LoadingRotater::Z);
}

} // namespace game
