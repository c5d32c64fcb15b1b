#include "game/combat/VipCanvas.h"

#include "engine/scene/scene_object.h"

namespace game {

void VipCanvas::onUpdate() {
    transform().lookAt(player->transform().position());
}

} // namespace game
