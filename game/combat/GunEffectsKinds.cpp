#include "engine/scene/kinds.h"
#include "game/kinds.h"

namespace game {

void registerGunAndEffectsKinds(engine::KindRegistry& /*registry*/) {}

} // namespace game
