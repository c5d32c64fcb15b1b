#include "game/kinds.h"

#include "engine/scene/kinds.h"

namespace game {

void registerGameKinds(engine::KindRegistry& /*registry*/) {
    // Each game folder adds its kinds here as they are built.
}

} // namespace game
