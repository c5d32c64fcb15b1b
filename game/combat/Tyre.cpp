#include "game/combat/Tyre.h"

#include "engine/scene/runtime.h"
#include "game/combat/Convey.h"

namespace game {

void Tyre::onUpdate() {
    if (Convey::StopWheels(runtime())) {
        return;
    }
    transform().rotate(glm::vec3(-1.0f, 0.0f, 0.0f), kStepDegrees, engine::Space::Self);
}

} // namespace game
