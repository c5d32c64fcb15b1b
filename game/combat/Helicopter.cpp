#include "game/combat/Helicopter.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/CameraShake.h"
#include "game/combat/EnemyFire.h"
#include "game/combat/RequiredFields.h"
#include "game/combat/SpawnTrail.h"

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
    for (const auto& part : HelicopterBody) {
        part->setActive(false);
    }
    if (auto* mesh = object().get<engine::MeshRenderer>()) {
        mesh->setEnabled(false);
    }
    CameraShake::shaketrue(runtime()) = true;
    isAlive = false;
    Explosion_Effect->setActive(true);
    Explosion_Sound->clip = ExplosionClip;
    Explosion_Sound->play();
    startRoutine(Disable());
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
