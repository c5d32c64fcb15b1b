/*
 * Forwards the component's enable, disable and trigger hooks to scene events, filtering the last
 * two.
 */
#include "game/level/CollosionEvents.h"

#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void CollosionEvents::describe(engine::KindRegistry& registry) {
    using C = CollosionEvents;
    registry.add<C>("CollosionEvents")
        .field("trigger", &C::trigger)
        .field("enable", &C::enable)
        .field("disable", &C::disable)
        .field("trigerTag", &C::trigerTag);
}

void CollosionEvents::onEnable() {
    enable.raise();
}

void CollosionEvents::onDisable() {
    // Checked before raising, since the targets may already be on their way out with the scene.
    if (runtime().unloadingScene()) {
        return;
    }
    disable.raise();
}

void CollosionEvents::onTriggerEnter(engine::Collider& other) {
    // The tag is read from the collider's object, and case matters in the comparison.
    if (other.object().tag() == trigerTag) {
        trigger.raise();
    }
}

} // namespace game
