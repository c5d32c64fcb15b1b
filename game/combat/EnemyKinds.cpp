#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerEnemyKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
