/*
 * Keeps the helicopter's isDetected in step with the VIP's presence in the volume, setting it on
 * entry and clearing it on exit; Heli has to be set.
 */
#include "game/combat/Detection.h"

#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace game {

void Detection::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag("VIP")) {
        Heli->isDetected = true;
    }
}

void Detection::onTriggerLeave(engine::Collider& other) {
    if (other.object().compareTag("VIP")) {
        Heli->isDetected = false;
    }
}

void Detection::describe(engine::KindRegistry& registry) {
    registry.add<Detection>("Detection").field("Heli", &Detection::Heli);
}

} // namespace game
