#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerSplashKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
