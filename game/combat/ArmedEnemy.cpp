/*
 * Registers the fields that armed enemies share, each under the name that scene data uses for it.
 * Enemy::describe pulls the list in with inherits, so a field added here reaches it without a
 * second entry.
 */
#include "game/combat/ArmedEnemy.h"

#include "engine/scene/kinds.h"

namespace game {

// nextfirerate is registered through a getter alone, which gives a way to read it but none to set
// it.
void ArmedEnemy::describe(engine::KindRegistry& registry) {
    registry.add<ArmedEnemy>("ArmedEnemy")
        .field("isAlive", &ArmedEnemy::isAlive)
        .field("isDetected", &ArmedEnemy::isDetected)
        .field("health", &ArmedEnemy::health)
        .field("damage", &ArmedEnemy::damage)
        .field("shooter", &ArmedEnemy::shooter)
        .field("target", &ArmedEnemy::target)
        .field("GunEndPoint", &ArmedEnemy::GunEndPoint)
        .field("BulletTrailPoint", &ArmedEnemy::BulletTrailPoint)
        .field("BulletTrail", &ArmedEnemy::BulletTrail)
        .field("Explosion_Effect", &ArmedEnemy::Explosion_Effect)
        .field("Fire_Effect", &ArmedEnemy::Fire_Effect)
        .field("MuzzleEffect", &ArmedEnemy::MuzzleEffect)
        .field("ShootingClip", &ArmedEnemy::ShootingClip)
        .field("ExplosionClip", &ArmedEnemy::ExplosionClip)
        .field("Explosion_Sound", &ArmedEnemy::Explosion_Sound)
        .property("nextfirerate", [](const ArmedEnemy& e) { return e.nextfirerate; });
}

} // namespace game
