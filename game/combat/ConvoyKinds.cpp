/*
 * Describes the convoy's components to the kind registry, pairing quoted names with members, a
 * computed property or operations. The names are strings of their own, so renaming a C++ member
 * does not change them.
 */
#include "engine/scene/kinds.h"
#include "game/combat/Convey.h"
#include "game/combat/Destination.h"
#include "game/combat/SpeedManager.h"
#include "game/combat/Tyre.h"
#include "game/combat/VIP.h"
#include "game/combat/VipCanvas.h"
#include "game/kinds.h"

namespace game {

void registerConvoyKinds(engine::KindRegistry& registry) {
    // StopWheels belongs to the runtime and not to one Convey, so it is read through a lambda, and
    // every Convey of a runtime reports the same value.
    registry.add<Convey>("Convey")
        .field("Mover", &Convey::Mover)
        .property("StopWheels", [](const Convey& c) { return Convey::StopWheels(c.runtime()); })
        .op("isAttacked", &Convey::isAttacked)
        .op("isVipKilled", &Convey::isVipKilled)
        .op("Stop", &Convey::Stop);
    registry.add<VIP>("VIP")
        .field("isAlive", &VIP::isAlive)
        .field("health", &VIP::health)
        .field("Convey", &VIP::Convey)
        .field("Explosion_Effect", &VIP::Explosion_Effect)
        .field("Fire_Effect", &VIP::Fire_Effect)
        .field("Explosion_Sound", &VIP::Explosion_Sound)
        .field("Tyres", &VIP::Tyres)
        .field("healthbar", &VIP::healthbar)
        .op("TakeDamage", &VIP::TakeDamage)
        .op("Die", &VIP::Die)
        .op("GameOver", &VIP::GameOver);
    registry.add<Destination>("Destination")
        .field("Convey", &Destination::Convey)
        .op("GameComplete", &Destination::GameComplete);
    registry.add<SpeedManager>("SpeedManager").field("Convey", &SpeedManager::Convey);
    registry.add<VipCanvas>("VipCanvas").field("player", &VipCanvas::player);
    // Registered by name alone, with no fields or operations.
    registry.add<Tyre>("Tyre");
}

} // namespace game
