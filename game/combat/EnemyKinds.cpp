/*
 * Tells the engine's registry about the enemy side of the game: cars, helicopters, their detection
 * volumes and bombs. Each kind is added under a string name, and chained calls bind further names
 * to its members: field takes a pointer to a data member, property a getter, and op a method.
 * registerEnemyKinds is the one entry point, and the two helpers above it are local to this file.
 * The compiler checks the member pointers but not the strings, so a renamed member leaves its old
 * string in place.
 */
#include "engine/scene/kinds.h"
#include "game/combat/Bomb.h"
#include "game/combat/Detection.h"
#include "game/combat/Enemy.h"
#include "game/combat/Helicopter.h"
#include "game/combat/VIPDetection.h"
#include "game/kinds.h"

namespace game {

namespace {

// Registers the car together with the volume that detects the VIP for it. Private members such as
// ready_ are left out, since onStart works that one out anew from the references.
void registerEnemyCars(engine::KindRegistry& registry) {
    // nextfirerate is bound through a getter that returns a copy, so this entry reports the time
    // of the next shot but gives no way to change it. The state flags and health are bound as
    // fields, by pointer to the member itself.
    registry.add<Enemy>("Enemy")
        .field("damping", &Enemy::damping)
        .field("isAlive", &Enemy::isAlive)
        .field("isDriveable", &Enemy::isDriveable)
        .field("isDetected", &Enemy::isDetected)
        .field("canMove", &Enemy::canMove)
        .field("isMoving", &Enemy::isMoving)
        .field("health", &Enemy::health)
        .field("damage", &Enemy::damage)
        .field("anim", &Enemy::anim)
        .field("anim_Terriost", &Enemy::anim_Terriost)
        .field("shooter", &Enemy::shooter)
        .field("target", &Enemy::target)
        .field("GunEndPoint", &Enemy::GunEndPoint)
        .field("BulletTrailPoint", &Enemy::BulletTrailPoint)
        .field("BulletTrail", &Enemy::BulletTrail)
        .field("Explosion_Effect", &Enemy::Explosion_Effect)
        .field("Fire_Effect", &Enemy::Fire_Effect)
        .field("MuzzleEffect", &Enemy::MuzzleEffect)
        .field("ShootingClip", &Enemy::ShootingClip)
        .field("ExplosionClip", &Enemy::ExplosionClip)
        .field("Explosion_Sound", &Enemy::Explosion_Sound)
        .field("Mover", &Enemy::Mover)
        .field("Tyres", &Enemy::Tyres)
        .field("CarBody", &Enemy::CarBody)
        .field("BodyColors", &Enemy::BodyColors)
        .property("nextfirerate", [](const Enemy& e) { return e.nextfirerate; })
        .field("Navigation", &Enemy::Navigation)
        .op("TakeDamage", &Enemy::TakeDamage)
        .op("Die", &Enemy::Die)
        .op("StopCar", &Enemy::StopCar)
        .op("Rotate_Tyres", &Enemy::Rotate_Tyres)
        .op("Shoot", &Enemy::Shoot)
        .op("Disable", &Enemy::Disable)
        .op("SpawnTrail", &Enemy::SpawnTrail);

    // Here "Enemy" names a member of VIPDetection, although the same string names the car's kind
    // above.
    registry.add<VIPDetection>("VIPDetection")
        .field("Enemy", &VIPDetection::Enemy)
        .field("Move", &VIPDetection::Move);
}

// Registers the helicopter and its detection volume. shooter, target and Fire_Effect are listed
// although the helicopter's own code does not use them, because scenes may carry values under
// these names.
void registerHelicopters(engine::KindRegistry& registry) {
    registry.add<Helicopter>("Helicopter")
        .field("isAlive", &Helicopter::isAlive)
        .field("isDetected", &Helicopter::isDetected)
        .field("health", &Helicopter::health)
        .field("damage", &Helicopter::damage)
        .field("shooter", &Helicopter::shooter)
        .field("target", &Helicopter::target)
        .field("GunEndPoint", &Helicopter::GunEndPoint)
        .field("BulletTrailPoint", &Helicopter::BulletTrailPoint)
        .field("BulletTrail", &Helicopter::BulletTrail)
        .field("Explosion_Effect", &Helicopter::Explosion_Effect)
        .field("Fire_Effect", &Helicopter::Fire_Effect)
        .field("MuzzleEffect", &Helicopter::MuzzleEffect)
        .field("ShootingClip", &Helicopter::ShootingClip)
        .field("ExplosionClip", &Helicopter::ExplosionClip)
        .field("Explosion_Sound", &Helicopter::Explosion_Sound)
        .field("HelicopterBody", &Helicopter::HelicopterBody)
        .property("nextfirerate", [](const Helicopter& h) { return h.nextfirerate; })
        .op("TakeDamage", &Helicopter::TakeDamage)
        .op("Die", &Helicopter::Die)
        .op("Shoot", &Helicopter::Shoot)
        .op("Disable", &Helicopter::Disable)
        .op("SpawnTrail", &Helicopter::SpawnTrail);

    // Heli is the volume's only link to its helicopter; both trigger callbacks go through it.
    registry.add<Detection>("Detection").field("Heli", &Detection::Heli);
}

} // namespace

// Calls both helpers, then adds the bomb itself. A new enemy kind has to be reached from here to
// be registered with the others.
void registerEnemyKinds(engine::KindRegistry& registry) {
    registerEnemyCars(registry);
    registerHelicopters(registry);

    // isAttacked is bound as a plain field, unlike the getter used for nextfirerate above, so it
    // is exposed as the member itself.
    registry.add<Bomb>("Bomb")
        .field("Tag", &Bomb::Tag)
        .field("blast_effect", &Bomb::blast_effect)
        .field("ExplosionClip", &Bomb::ExplosionClip)
        .field("Explosion_Sound", &Bomb::Explosion_Sound)
        .field("Explosion_effect", &Bomb::Explosion_effect)
        .field("fire_effect", &Bomb::fire_effect)
        .field("Tyres", &Bomb::Tyres)
        .field("BlastAnimator", &Bomb::BlastAnimator)
        .field("y", &Bomb::y)
        .field("sp", &Bomb::sp)
        .field("isAttacked", &Bomb::isAttacked)
        .op("wait", &Bomb::wait);
}

} // namespace game
