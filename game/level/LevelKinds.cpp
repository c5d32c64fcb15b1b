#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerLevelKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
