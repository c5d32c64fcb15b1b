#include "game/combat/Helicopter.h"

#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/terrain.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/CameraShake.h"
#include "game/combat/EnemyFire.h"
#include "game/combat/RequiredFields.h"
#include "game/combat/SpawnTrail.h"

#include <algorithm>

namespace game {

void Helicopter::onStart() {
    ready_ = referencesSet();
    if (object().get<engine::MeshRenderer>() == nullptr) {
        // Its destruction then hides only the body parts.
        log().warning(runtime().describe(*this) + ": no MeshRenderer on its own object to hide");
    }
}

bool Helicopter::referencesSet() {
    RequiredFields missing;
    missing.check(GunEndPoint.alive(), "GunEndPoint");
    missing.check(BulletTrailPoint.alive(), "BulletTrailPoint");
    missing.check(static_cast<bool>(BulletTrail), "BulletTrail");
    missing.check(Explosion_Effect.alive(), "Explosion_Effect");
    missing.check(MuzzleEffect.alive(), "MuzzleEffect");
    missing.check(Explosion_Sound.alive(), "Explosion_Sound");
    missing.checkEach(HelicopterBody, "HelicopterBody");
    if (missing.empty()) {
        return true;
    }
    // Once, rather than a failed shot every frame.
    log().error(runtime().describe(*this) + ": " + missing.names() +
                ": not set; the helicopter does not fire");
    return false;
}

void Helicopter::onUpdate() {
    // A shot that fell due as the game paused waits for the game to go on.
    if (!ready_ || !isAlive || !isDetected || runtime().clock().timeScale() <= 0.0f) {
        return;
    }
    const double now = runtime().clock().time();
    if (now >= nextfirerate) {
        nextfirerate = static_cast<float>(now + 1.0 / kFireRate);
        Shoot();
    }
}

void Helicopter::Shoot() {
    MuzzleEffect->play();
    Explosion_Sound->clip = ShootingClip;
    Explosion_Sound->play();
    fireAtVip(*this, *GunEndPoint, BulletTrail, BulletTrailPoint, damage);
}

void Helicopter::TakeDamage(float amount) {
    applyGunHit(*this, amount);
}

void Helicopter::Die() {
    // The gun calls this from its own shot: a fault in this helicopter's scene data is logged
    // against the helicopter, and the gun's shot goes on.
    runtime().guarded(*this, "Die", [this] { destroy(); });
}

void Helicopter::destroy() {
    isAlive = false;
    startRoutine(Disable());
    if (falling_) {
        return;
    }
    // It goes down with the speed it flew at.
    glm::vec3 velocity(0.0f);
    if (auto* mover = object().get<engine::PathMover>()) {
        if (mover->isActiveAndEnabled() && mover->moving()) {
            velocity = transform().forward() * mover->speed;
        }
        mover->stop();
    }
    falling_ = true;
    // The wreck no longer takes the gun's shots: they go on to the enemies behind it.
    if (auto* hull = object().get<engine::BoxCollider>()) {
        hull->setEnabled(false);
    }
    startRoutine(fall(velocity));
}

engine::Routine Helicopter::fall(glm::vec3 velocity) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Looked for once: a level has one ground, and the search walks the scene.
    auto* terrain = runtime().findFirst<engine::Terrain>();
    const auto ground = terrain != nullptr ? refTo(*terrain) : engine::Ref<engine::Terrain>();
    // The hull's bottom is what touches the ground.
    float lift = 0.0f;
    if (const auto* hull = object().get<engine::BoxCollider>()) {
        lift = std::max(0.0f, hull->size.y * 0.5f - hull->center.y);
    }
    for (;;) {
        co_await engine::nextFrame();
        const float dt = runtime().clock().deltaTime();
        velocity.y -= kFallGravity * dt;
        const glm::vec3 from = transform().position();
        glm::vec3 to = from + velocity * dt;
        const float floor = groundBelow(from - up * lift, from.y - to.y, ground) + lift;
        if (to.y <= floor) {
            to.y = floor;
            transform().setPosition(to);
            break;
        }
        transform().setPosition(to);
        transform().setRotation(glm::angleAxis(glm::radians(kFallSpin * dt), up) *
                                transform().rotation());
    }
    falling_ = false;
    explode();
}

// The height of what the wreck lands on under `from` within this step's `drop`: the terrain
// (height 0 in a level without one), or a world collider (layer 0) standing above it.
float Helicopter::groundBelow(glm::vec3 from, float drop,
                              const engine::Ref<engine::Terrain>& terrain) const {
    constexpr uint32_t kWorld = 1U << 0;
    const float ground = terrain ? terrain->heightAt(from.x, from.z) : 0.0f;
    if (drop > 0.0f) {
        if (auto hit = runtime().model<engine::PhysicsWorld>().raycast(from, {0.0f, -1.0f, 0.0f},
                                                                       drop, kWorld)) {
            return std::max(ground, hit->point.y);
        }
    }
    return ground;
}

void Helicopter::explode() {
    for (const auto& part : HelicopterBody) {
        part->setActive(false);
    }
    if (auto* mesh = object().get<engine::MeshRenderer>()) {
        mesh->setEnabled(false);
    }
    CameraShake::shaketrue(runtime()) = true;
    Explosion_Effect->setActive(true);
    Explosion_Sound->clip = ExplosionClip;
    Explosion_Sound->play();
}

engine::Routine Helicopter::Disable() {
    co_await engine::seconds(kRemovalDelay);
    object().setActive(false);
}

engine::Routine Helicopter::SpawnTrail(engine::Ref<engine::TrailRenderer> trail,
                                       glm::vec3 hitPoint) {
    return game::SpawnTrail(std::move(trail), hitPoint);
}

void Helicopter::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag("Destination")) {
        Die();
    }
}

void Helicopter::describe(engine::KindRegistry& registry) {
    registry.add<Helicopter>("Helicopter")
        .inherits<ArmedEnemy>()
        .field("HelicopterBody", &Helicopter::HelicopterBody)
        .op("TakeDamage", &Helicopter::TakeDamage)
        .op("Die", &Helicopter::Die)
        .op("Shoot", &Helicopter::Shoot)
        .op("Disable", &Helicopter::Disable)
        .op("SpawnTrail", &Helicopter::SpawnTrail);
}

} // namespace game
