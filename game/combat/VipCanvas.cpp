/*
 * Aims the canvas at the player's current position every frame, or leaves its rotation alone when
 * there is no player.
 */
#include "game/combat/VipCanvas.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void VipCanvas::onUpdate() {
    if (!player) {
        // Once, not every frame: the canvas just keeps its rotation.
        if (!warnedNoPlayer_) {
            // Nothing here clears this again, so a player that is set and later lost gives no
            // second message.
            warnedNoPlayer_ = true;
            log().error(runtime().describe(*this) +
                        ": field 'player' is not set, so the canvas does not turn");
        }
        return;
    }
    transform().lookAt(player->transform().position());
}

void VipCanvas::describe(engine::KindRegistry& registry) {
    registry.add<VipCanvas>("VipCanvas").field("player", &VipCanvas::player);
}

} // namespace game
