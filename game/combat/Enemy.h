#pragma once
// An enemy car. It waits along the level until the VIP enters its detection volume (see
// VIPDetection.h), then drives off on its own path, turns its gunman level toward `target` and
// fires along its gun three times a second while the VIP stays inside; only a shot whose first
// hit is the VIP's car (an object carrying `VIP`) does damage. The player's gun wears its health
// down (it is a Shootable); destroyed, the car stops, explodes, burns and is deactivated 3.5 s
// later on the practice level (level 0) and 10.5 s later on every other level. A car that touches
// an object tagged "Destination" is destroyed. Nothing fires while the game is paused. A car whose
// scene leaves a reference unset (only `Navigation` may be empty) says which, once at start, and
// neither drives nor fires.
//
// States: Waiting (scene start) -> Engaging (VIP inside: drives, aims, fires, `Move` at 11) <->
// Trailing (VIP left: drives, holds fire, `Move` at 12) -> Destroyed (`Die()`) -> Removed.

#include "engine/anim/animator.h"
#include "engine/path/path_mover.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/time/routine.h"
#include "game/combat/ArmedEnemy.h"

#include <glm/glm.hpp>
#include <vector>

namespace game {

class Enemy : public ArmedEnemy {
public:
    // Degrees each wheel turns a frame while the car drives, whatever the frame's length.
    static constexpr float kTyreStepDegrees = 50.0f;
    // Seconds of game time from destruction to removal: on the practice level, and elsewhere.
    static constexpr float kRemovalDelayFirstLevel = 3.5f;
    static constexpr float kRemovalDelay = 10.5f;

    // Kept for the scene; nothing reads it.
    float damping = 0.5f;
    // The car may drive and spin its wheels.
    bool isDriveable = true;
    // Set when the VIP is first detected.
    bool canMove = false;
    // A pending start: the mover is started once, when the car first may drive.
    bool isMoving = true;
    // The car's animator, with a bool "destroy".
    engine::Ref<engine::Animator> anim;
    // The gunman's animator, switched on at destruction.
    engine::Ref<engine::Animator> anim_Terriost;
    // Moves the car along its own path.
    engine::Ref<engine::PathMover> Mover;
    // The wheels: spun while the car drives, hidden at destruction.
    std::vector<engine::Ref<engine::SceneObject>> Tyres;
    engine::Ref<engine::MeshRenderer> CarBody;
    // Body paints; one is picked at random at start.
    std::vector<engine::AssetRef<engine::Material>> BodyColors;
    // The navigation marker, may be empty: shown by every shot, hidden at destruction.
    engine::Ref<engine::SceneObject> Navigation;

    // One hit: lowers health while it is above 0, destroys on the first hit that finds it at or
    // below 0. A destroyed car ignores hits.
    void TakeDamage(float amount);
    // Destroys the car: stops it, shows the explosion and fire, plays the explosion, hides the
    // wheels and starts the removal. It does not look at isAlive, so a second call repeats it all.
    void Die() override;
    void StopCar();
    void Rotate_Tyres();
    void Shoot();
    // Deactivates the car after the removal delay of the level being played.
    engine::Routine Disable();
    // Flies one tracer to a hit point (the routine every shooter shares; see SpawnTrail.h).
    engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint);

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);

private:
    bool referencesSet();
    void paintBody();
    void aimAtTarget();
    void destroy();

    // Set at start: every reference the car uses is there.
    bool ready_ = false;
};

} // namespace game
