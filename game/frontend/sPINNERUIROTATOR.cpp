/*
 * Turns the object a little on every frame, scaling the step by the frame's time so that the turn
 * rate does not follow the frame rate.
 */
#include "game/frontend/sPINNERUIROTATOR.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void sPINNERUIROTATOR::onUpdate() {
    const float dt = runtime().clock().deltaTime();
    // With Z at 90, speed at 2 and a frame of 0.02 s, the step is 3.6 degrees about Z.
    transform().rotate(glm::vec3(X, Y, Z) * (dt * speed), engine::Space::Self);
}

void sPINNERUIROTATOR::describe(engine::KindRegistry& registry) {
    registry.add<sPINNERUIROTATOR>("sPINNERUIROTATOR")
        .field("X", &sPINNERUIROTATOR::X)
        .field("Y", &sPINNERUIROTATOR::Y)
        .field("Z", &sPINNERUIROTATOR::Z)
        .field("speed", &sPINNERUIROTATOR::speed);
}

} // namespace game
