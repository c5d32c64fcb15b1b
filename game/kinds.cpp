/*
 * Passes one registry to the eight group registrations in turn; a new group of kinds must be added
 * to this list.
 */
#include "game/kinds.h"

#include "engine/scene/kinds.h"

namespace game {

void registerGameKinds(engine::KindRegistry& registry) {
    registerAdKinds(registry);
    registerAnalyticsKinds(registry);
    registerSplashKinds(registry);
    registerWalletAndSoundKinds(registry);
    registerLevelKinds(registry);
    registerConvoyKinds(registry);
    registerGunAndEffectsKinds(registry);
    registerEnemyKinds(registry);
}

} // namespace game
