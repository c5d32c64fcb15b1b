#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerWalletAndSoundKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
