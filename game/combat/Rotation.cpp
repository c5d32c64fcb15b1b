#include "game/combat/Rotation.h"

#include "engine/scene/transform.h"

namespace game {

void Rotation::onUpdate() {
    transform().rotate(glm::vec3(0.0f, 1.0f, 0.0f), speed, engine::Space::Self);
}

} // namespace game
