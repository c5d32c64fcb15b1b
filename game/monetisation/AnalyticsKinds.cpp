#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerAnalyticsKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
