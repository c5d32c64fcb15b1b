#include "engine/scene/kinds.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"

namespace game {

void registerLevelKinds(engine::KindRegistry& registry) {
    GameplayScript_Handler::describe(registry);
}

} // namespace game
