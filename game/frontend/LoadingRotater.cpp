#include "game/frontend/LoadingRotater.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void LoadingRotater::onUpdate() {
    const float dt = runtime().clock().deltaTime();
    transform().rotate(glm::vec3(X, Y, Z) * dt, engine::Space::Self);
}

void LoadingRotater::describe(engine::KindRegistry& registry) {
    registry.add<LoadingRotater>("LoadingRotater")
        .field("X", &LoadingRotater::X)
        .field("Y", &LoadingRotater::Y)
        .field("Z", &LoadingRotater::Z);
}

} // namespace game
