#include "game/combat/Rotation.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace game {

void Rotation::onUpdate() {
    if (speed != spinSpeed_) {
        spin_ = Spin(glm::vec3(0.0f, 1.0f, 0.0f), speed);
        spinSpeed_ = speed;
    }
    spin_.apply(transform());
}

void Rotation::describe(engine::KindRegistry& registry) {
    registry.add<Rotation>("Rotation").field("speed", &Rotation::speed);
}

} // namespace game
