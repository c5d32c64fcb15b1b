#pragma once
// Describes every game component kind to the kinds registry.

namespace engine {
class KindRegistry;
}

namespace game {

void registerGameKinds(engine::KindRegistry& registry);

} // namespace game
