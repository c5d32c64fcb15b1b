#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerConvoyKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
