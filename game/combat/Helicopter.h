#pragma once
// An enemy helicopter. It fires along its gun three times a second while the VIP's car is inside
// its detection volume (see Detection.h), without aiming: each shot goes where the gun points as
// the scene poses and moves the helicopter, and only a shot whose first hit carries `VIP` does
// damage. The player's gun wears its health down (it is a Shootable); destroyed, it hides its
// body parts and the mesh renderer on its own object, explodes, and is deactivated 10.5 s later on
// every level. Touching an object tagged "Destination" destroys it. Nothing fires while the game
// is paused. Destruction does not stop what moves it. A helicopter whose scene leaves a reference
// unset says which, once at start, and does not fire; one without a mesh renderer on its own
// object says so at start, and its destruction hides the body parts alone.
//
// Fields: isAlive, isDetected, health, damage, shooter, target, GunEndPoint, BulletTrailPoint,
// BulletTrail, Explosion_Effect, Fire_Effect, MuzzleEffect, ShootingClip, ExplosionClip,
// Explosion_Sound, HelicopterBody. Reports: nextfirerate. Operations: TakeDamage(amount), Die,
// Shoot, Disable, SpawnTrail(trail, hit).

#include "engine/audio/audio_source.h"
#include "engine/data/object_template.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "game/combat/Shootable.h"

#include <glm/glm.hpp>
#include <vector>

namespace game {

class Helicopter : public ShootableComponent {
public:
    // Shots a second while the VIP is inside the detection volume.
    static constexpr float kFireRate = 3.0f;
    // Seconds of game time from destruction to removal, on every level.
    static constexpr float kRemovalDelay = 10.5f;

    bool isAlive = true;
    // The VIP is inside the detection volume: the helicopter fires.
    bool isDetected = false;
    float health = 100.0f;
    // Health taken from the VIP per hit.
    float damage = 1.0f;
    // Kept for the scene; nothing reads them.
    engine::Ref<engine::SceneObject> shooter;
    engine::Ref<engine::SceneObject> target;
    // The muzzle: shots start at its position and go along its forward axis.
    engine::Ref<engine::SceneObject> GunEndPoint;
    // Where each tracer is made.
    engine::Ref<engine::SceneObject> BulletTrailPoint;
    // The tracer, copied for every shot that hits; it carries a TrailRenderer.
    engine::AssetRef<engine::ObjectTemplate> BulletTrail;
    engine::Ref<engine::SceneObject> Explosion_Effect;
    // Kept for the scene; nothing shows it.
    engine::Ref<engine::SceneObject> Fire_Effect;
    engine::Ref<engine::ParticleSystem> MuzzleEffect;
    engine::AssetRef<engine::AudioClip> ShootingClip;
    engine::AssetRef<engine::AudioClip> ExplosionClip;
    // Plays both the shot and the explosion.
    engine::Ref<engine::AudioSource> Explosion_Sound;
    // The body parts, hidden at destruction.
    std::vector<engine::Ref<engine::SceneObject>> HelicopterBody;
    // Game time at which the next shot may go.
    float nextfirerate = 0.0f;

    // One hit: lowers health while it is above 0, destroys on the first hit that finds it at or
    // below 0. A destroyed helicopter ignores hits.
    void TakeDamage(float amount);
    // Destroys the helicopter. It does not look at isAlive, so a second call repeats it all.
    void Die() override;
    void Shoot();
    // Deactivates the helicopter 10.5 s of game time later.
    engine::Routine Disable();
    // Flies one tracer to a hit point (the routine every shooter shares; see SpawnTrail.h).
    engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint);

    bool targetAlive() const override { return isAlive; }
    float& targetHealth() override { return health; }

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    bool referencesSet();
    void destroy();

    // Set at start: every reference a shot uses is there.
    bool ready_ = false;
};

} // namespace game
