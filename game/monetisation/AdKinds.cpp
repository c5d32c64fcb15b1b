#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerAdKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
