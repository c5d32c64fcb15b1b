/*
 * Answers only colliders tagged "VIP": entry and exit set the enemy's detection flag and then the
 * mover's speed.
 */
#include "game/combat/VIPDetection.h"

#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace game {

void VIPDetection::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("VIP")) {
        return;
    }
    Enemy->isDetected = true;
    Enemy->canMove = true;
    Move->changeSpeed(kSpeedInside);
}

void VIPDetection::onTriggerLeave(engine::Collider& other) {
    if (!other.object().compareTag("VIP")) {
        return;
    }
    // `canMove` stays true, as entry left it: leaving ends the detection, not the permission to
    // move.
    Enemy->isDetected = false;
    Move->changeSpeed(kSpeedAfter);
}

void VIPDetection::describe(engine::KindRegistry& registry) {
    registry.add<VIPDetection>("VIPDetection")
        .field("Enemy", &VIPDetection::Enemy)
        .field("Move", &VIPDetection::Move);
}

} // namespace game
