#pragma once
// Describes every game component kind to the kinds registry. Each group of kinds has its own
// registration function, defined beside its components.

namespace engine {
class KindRegistry;
}

namespace game {

void registerGameKinds(engine::KindRegistry& registry);

void registerAdKinds(engine::KindRegistry& registry);             // monetisation/AdKinds.cpp
void registerAnalyticsKinds(engine::KindRegistry& registry);      // monetisation/AnalyticsKinds.cpp
void registerSplashKinds(engine::KindRegistry& registry);         // frontend/SplashKinds.cpp
void registerWalletAndSoundKinds(engine::KindRegistry& registry); // frontend/WalletSoundKinds.cpp
void registerLevelKinds(engine::KindRegistry& registry);          // level/LevelKinds.cpp
void registerConvoyKinds(engine::KindRegistry& registry);         // combat/ConvoyKinds.cpp
void registerGunAndEffectsKinds(engine::KindRegistry& registry);  // combat/GunEffectsKinds.cpp
void registerEnemyKinds(engine::KindRegistry& registry);          // combat/EnemyKinds.cpp

} // namespace game
