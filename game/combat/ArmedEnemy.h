#pragma once
// What an enemy car (Enemy.h) and an enemy helicopter (Helicopter.h) have in common: health that
// the player's gun wears down, a detection flag, a gun that fires at the VIP's car with its
// muzzle, tracer, sound and effects, and the time of the next shot. Each describes these fields
// through this kind, which scene files never place, and adds its own.

#include "engine/audio/audio_source.h"
#include "engine/data/object_template.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component.h"
#include "game/combat/Shootable.h"

namespace game {

class ArmedEnemy : public ShootableComponent {
public:
    // Shots a second while the VIP is inside the detection volume.
    static constexpr float kFireRate = 3.0f;

    bool isAlive = true;
    // The VIP is inside the detection volume: the enemy fires.
    bool isDetected = false;
    float health = 100.0f;
    // Health taken from the VIP per hit.
    float damage = 1.0f;
    // The gunman and what it aims at: an enemy car turns `shooter` level toward `target`; a
    // helicopter keeps both for the scene and reads neither.
    engine::Ref<engine::SceneObject> shooter;
    engine::Ref<engine::SceneObject> target;
    // The muzzle: shots start at its position and go along its forward axis.
    engine::Ref<engine::SceneObject> GunEndPoint;
    // Where each tracer is made.
    engine::Ref<engine::SceneObject> BulletTrailPoint;
    // The tracer, copied for every shot that hits; it carries a TrailRenderer.
    engine::AssetRef<engine::ObjectTemplate> BulletTrail;
    engine::Ref<engine::SceneObject> Explosion_Effect;
    // Shown at a car's destruction; a helicopter keeps it for the scene and never shows it.
    engine::Ref<engine::SceneObject> Fire_Effect;
    engine::Ref<engine::ParticleSystem> MuzzleEffect;
    engine::AssetRef<engine::AudioClip> ShootingClip;
    engine::AssetRef<engine::AudioClip> ExplosionClip;
    // Plays both the shot and the explosion.
    engine::Ref<engine::AudioSource> Explosion_Sound;
    // Game time at which the next shot may go.
    float nextfirerate = 0.0f;

    bool targetAlive() const override { return isAlive; }
    float& targetHealth() override { return health; }

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
