/*
 * Ends the level as a success when the VIP arrives: the convoy is stopped first, then the
 * controller is told.
 */
#include "game/combat/Destination.h"

#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"
#include "game/combat/LiveController.h"

namespace game {

void Destination::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("VIP")) {
        return;
    }
    Convey->Stop();
    GameComplete();
}

void Destination::GameComplete() {
    // True asks for the completed outcome. Called on its own, this method does not stop the
    // convoy.
    liveController(runtime()).levelFail_CompleteStatusEvent(true);
}

void Destination::describe(engine::KindRegistry& registry) {
    registry.add<Destination>("Destination")
        .field("Convey", &Destination::Convey)
        .op("GameComplete", &Destination::GameComplete);
}

} // namespace game
