#pragma once
// Describes every game component kind to the kinds registry. Each kind describes itself beside
// its class (`Kind::describe`); these lists say which kinds register, in groups, and in what
// order (a kind that inherits another comes after it).

namespace engine {
class KindRegistry;
}

namespace game {

void registerGameKinds(engine::KindRegistry& registry);

void registerAdKinds(engine::KindRegistry& registry);
void registerAnalyticsKinds(engine::KindRegistry& registry);
void registerSplashKinds(engine::KindRegistry& registry);
void registerMenuKinds(engine::KindRegistry& registry);
void registerWalletAndSoundKinds(engine::KindRegistry& registry);
void registerUiBehaviourKinds(engine::KindRegistry& registry);
void registerLevelKinds(engine::KindRegistry& registry);
void registerConvoyKinds(engine::KindRegistry& registry);
void registerGunAndEffectsKinds(engine::KindRegistry& registry);
void registerEnemyKinds(engine::KindRegistry& registry);
void registerWalkingKinds(engine::KindRegistry& registry);
void registerToolkitKinds(engine::KindRegistry& registry);

} // namespace game
