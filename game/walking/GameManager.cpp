/*
 * Sets the device's target frame rate once when the component starts, and does no work per frame.
 */
#include "game/walking/GameManager.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"

namespace game {

void GameManager::onStart() {
    runtime().model<engine::DeviceServices>().setTargetFrameRate(kTargetFrameRate);
}

void GameManager::describe(engine::KindRegistry& registry) {
    registry.add<GameManager>("GameManager");
}

} // namespace game
