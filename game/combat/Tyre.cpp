/*
 * Turns the wheel by one shared, precomputed step each frame, and leaves its rotation as it is
 * while the convoy reports its wheels stopped.
 */
#include "game/combat/Tyre.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/Convey.h"
#include "game/combat/Spin.h"

namespace game {

namespace {
const Spin kTurn(glm::vec3(-1.0f, 0.0f, 0.0f), Tyre::kStepDegrees);
} // namespace

void Tyre::onUpdate() {
    if (Convey::StopWheels(runtime())) {
        return;
    }
    kTurn.apply(transform());
}

void Tyre::describe(engine::KindRegistry& registry) {
    registry.add<Tyre>("Tyre");
}

} // namespace game
