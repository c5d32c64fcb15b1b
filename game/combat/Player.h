#pragma once
// The player's gun. While the fire button is held it fires up to seven shots a second (one a
// frame at most) along its barrel, damages the enemy car or helicopter the shot hits (see
// Shootable.h), draws a tracer to the hit point, counts its magazine down on screen, and reloads
// when the player fires with the magazine empty; sparks fly where a shot lands. A reload takes
// `ReloadTime` of game time and fills the magazine with 100 bullets. Nothing fires and the reload
// stands still while the game is paused (time scale 0). A gun whose scene leaves one of its
// references unset says which, once at start, and does not fire.

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/data/object_template.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "engine/ui/text.h"

#include <cstdint>
#include <glm/glm.hpp>

namespace game {

class Player : public engine::Component {
public:
    // Shots a second while the button is held.
    static constexpr float kFireRate = 7.0f;
    // Bullets in the magazine after a reload, whatever the scene's first magazine was.
    static constexpr int kFullMagazine = 100;
    // The layers a shot sees: 0 (the world) and 3 (the targets).
    static constexpr uint32_t kShotLayers = (1U << 0) | (1U << 3);

    // Range of a shot, in world units.
    float distance = 100.0f;
    // Bullets left; the scene's value is the first magazine.
    int Bullets = kFullMagazine;
    // Health taken from the target per hit.
    float damage = 25.0f;
    // Seconds of game time that a reload takes.
    float ReloadTime = 2.0f;
    engine::Ref<engine::Text> BulletTxt;
    // Bool "fire" while shooting, trigger "reload" when a reload starts.
    engine::Ref<engine::Animator> Anim;
    // The muzzle: shots start at its position and go along its forward axis.
    engine::Ref<engine::SceneObject> GunEndPoint;
    // Where each tracer is made.
    engine::Ref<engine::SceneObject> BulletTrailPoint;
    engine::Ref<engine::ParticleSystem> MuzzleEffect;
    // Optional: sparks moved to where each shot lands, facing back out of the surface, and
    // emitting their burst there.
    engine::Ref<engine::ParticleSystem> HitEffect;
    // The tracer, copied for every shot that hits; it carries a TrailRenderer.
    engine::AssetRef<engine::ObjectTemplate> BulletTrail;
    engine::Ref<engine::AudioSource> GunSounds;
    engine::AssetRef<engine::AudioClip> ShootingSound;
    // Kept for the scene; nothing plays it.
    engine::AssetRef<engine::AudioClip> EmptySound;
    bool isReloading = false;
    bool isShooting = false;
    // Game time at which the next shot may go.
    float nextfirerate = 0.0f;

    // The fire button's press and release.
    void FireDown();
    void FireUp();
    // One shot, or the start of a reload when the magazine is empty.
    void Shoot();
    // Shots fired since the gun was made, and the targets they destroyed, for the level's outcome.
    int64_t shotsFired() const { return shotsFired_; }
    int64_t kills() const { return kills_; }
    // Flies one tracer to a hit point (the routine every shooter shares; see SpawnTrail.h).
    engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint);
    // Ends a reload after `ReloadTime`.
    engine::Routine GunReloaded();

    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    void startReload();
    void fireAt(const engine::RaycastHit& hit);
    void sparkAt(const engine::RaycastHit& hit);
    void showBullets();
    bool referencesSet();

    engine::RoutineHandle reload_;
    // Set at start: every reference a shot uses is there.
    bool ready_ = false;
    int64_t shotsFired_ = 0;
    int64_t kills_ = 0;
};

} // namespace game
