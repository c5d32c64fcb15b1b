#include "game/combat/Indicator.h"

#include "engine/scene/scene_object.h"

namespace game {

// The step adds to the current rotation, so turning builds up.
void Indicator::onUpdate() {
    transform().rotate(glm::vec3(x, y, z), engine::Space::Self);
}

} // namespace game
