#include "game/combat/SpeedManager.h"

#include "engine/core/log.h"
#include "engine/path/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"
#include "game/combat/LiveController.h"

namespace game {

// The lead car's entry slows the convoy; the last car's exit speeds it up again, so the whole
// column goes through the zone slowly.
void SpeedManager::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("FirstCar")) {
        return;
    }
    liveController(runtime()).isTurning = true;
    Convey->isAttacked();
}

void SpeedManager::onTriggerLeave(engine::Collider& other) {
    if (!other.object().compareTag("LastCar")) {
        return;
    }
    GameplayScript_Handler& controller = liveController(runtime());
    log().info("exit");
    for (const auto& car : controller.cars) {
        car->changeSpeed(Convey::kCruisingSpeed);
    }
    controller.isTurning = false;
}

void SpeedManager::describe(engine::KindRegistry& registry) {
    registry.add<SpeedManager>("SpeedManager").field("Convey", &SpeedManager::Convey);
}

} // namespace game
