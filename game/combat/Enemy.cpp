/*
 * Drives, aims and fires an enemy car, and takes it out of the game when it dies. onStart checks
 * the references once, and onUpdate does nothing without them; after that canMove and isDetected,
 * which this code does not switch on itself, decide each frame whether the car drives and shoots.
 * Die runs destroy under a guard; destroy ends the per-frame work by clearing isAlive and leaves
 * the removal to the routine Disable.
 */
#include "game/combat/Enemy.h"

#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/CameraShake.h"
#include "game/combat/EnemyFire.h"
#include "game/combat/LiveController.h"
#include "game/combat/RequiredFields.h"
#include "game/combat/SpawnTrail.h"
#include "game/combat/Spin.h"

#include <string>

namespace game {

namespace {
const std::string kDestroy = "destroy";
// Each wheel's turn a frame, about its own left axis.
const Spin kTyreTurn(glm::vec3(-1.0f, 0.0f, 0.0f), Enemy::kTyreStepDegrees);
} // namespace

void Enemy::onStart() {
    ready_ = referencesSet();
    // Tested apart from ready_, so a car held back by some other unset reference still gets its
    // paint.
    if (CarBody) {
        paintBody();
    }
}

bool Enemy::referencesSet() {
    // The missing names are collected before anything is logged, so one message lists them all. A
    // new reference that the code uses without a test of its own belongs in this list.
    RequiredFields missing;
    missing.check(anim.alive(), "anim");
    missing.check(anim_Terriost.alive(), "anim_Terriost");
    missing.check(shooter.alive(), "shooter");
    missing.check(target.alive(), "target");
    missing.check(GunEndPoint.alive(), "GunEndPoint");
    missing.check(BulletTrailPoint.alive(), "BulletTrailPoint");
    missing.check(static_cast<bool>(BulletTrail), "BulletTrail");
    missing.check(Explosion_Effect.alive(), "Explosion_Effect");
    missing.check(Fire_Effect.alive(), "Fire_Effect");
    missing.check(MuzzleEffect.alive(), "MuzzleEffect");
    missing.check(Explosion_Sound.alive(), "Explosion_Sound");
    missing.check(Mover.alive(), "Mover");
    missing.checkEach(Tyres, "Tyres");
    missing.check(CarBody.alive(), "CarBody");
    if (missing.empty()) {
        return true;
    }
    // Once, rather than a failed step every frame.
    log().error(runtime().describe(*this) + ": " + missing.names() +
                ": not set; the car neither drives nor fires");
    return false;
}

void Enemy::paintBody() {
    if (BodyColors.empty()) {
        log().warning(runtime().describe(*this) +
                      ": BodyColors: empty; CarBody keeps its material");
        return;
    }
    const int pick = runtime().random().range(0, static_cast<int>(BodyColors.size()));
    CarBody->setSharedMaterial(BodyColors[static_cast<size_t>(pick)]);
}

void Enemy::onUpdate() {
    // A shot that fell due as the game paused waits for the game to go on.
    if (!ready_ || !isAlive || runtime().clock().timeScale() <= 0.0f) {
        return;
    }
    if (canMove && isDriveable) {
        if (isMoving) {
            // Cleared first: a mover without a path fails once, not in every frame.
            isMoving = false;
            Mover->resume();
        }
        Rotate_Tyres();
    }
    if (!isDetected) {
        return;
    }
    aimAtTarget();
    const double now = runtime().clock().time();
    if (now >= nextfirerate) {
        // Counted from now, not from when this shot was due: a shot at 10.0 s sets about 10.33 s,
        // and time lost to a long frame is not made up with extra shots. Set before Shoot, so a
        // shot that fails is not tried again in the next frame.
        nextfirerate = static_cast<float>(now + 1.0 / kFireRate);
        Shoot();
    }
}

void Enemy::aimAtTarget() {
    const glm::vec3 at = target->transform().position();
    // The height is the car's own, not the target's: with the car at y = 1 and the target at (10,
    // 5, 0), the gunman looks at (10, 1, 0).
    shooter->transform().lookAt({at.x, transform().position().y, at.z});
}

void Enemy::Rotate_Tyres() {
    for (const auto& tyre : Tyres) {
        kTyreTurn.apply(tyre->transform());
    }
}

void Enemy::Shoot() {
    MuzzleEffect->play();
    // The explosion uses this source too, so the clip is set before each play.
    Explosion_Sound->clip = ShootingClip;
    Explosion_Sound->play();
    fireAtVip(*this, *GunEndPoint, BulletTrail, BulletTrailPoint, damage);
    if (Navigation) {
        Navigation->setActive(true);
    }
}

void Enemy::TakeDamage(float amount) {
    applyGunHit(*this, amount);
}

void Enemy::Die() {
    // The gun calls this from its own shot: a fault in this car's scene data is logged against
    // the car, and the gun's shot goes on.
    runtime().guarded(*this, "Die", [this] { destroy(); });
}

void Enemy::destroy() {
    CameraShake::shaketrue(runtime()) = true;
    StopCar();
    // Cleared ahead of the effects: should one of them fail, the car already counts as dead and
    // onUpdate no longer fires.
    isAlive = false;
    Explosion_Effect->setActive(true);
    Fire_Effect->setActive(true);
    anim_Terriost->setEnabled(true);
    anim->setBool(kDestroy, true);
    Explosion_Sound->clip = ExplosionClip;
    Explosion_Sound->play();
    for (const auto& tyre : Tyres) {
        tyre->setActive(false);
    }
    if (Navigation) {
        Navigation->setActive(false);
    }
    startRoutine(Disable());
}

void Enemy::StopCar() {
    // onUpdate needs both flags. With isDriveable false as well, setting canMove again does not
    // start the car.
    canMove = false;
    isDriveable = false;
    Mover->stop();
}

engine::Routine Enemy::Disable() {
    // Read before the wait, so a level selected during it does not change the delay: 3.5 s for
    // level 0, 10.5 s for level 3.
    const bool firstLevel = liveController(runtime()).selectedLevel == 0;
    co_await engine::seconds(firstLevel ? kRemovalDelayFirstLevel : kRemovalDelay);
    object().setActive(false);
}

engine::Routine Enemy::SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint) {
    // The namespace is needed: plain SpawnTrail would name this member, which would then call
    // itself without end.
    return game::SpawnTrail(std::move(trail), hitPoint);
}

void Enemy::onTriggerEnter(engine::Collider& other) {
    // Health plays no part here: a car at full health is destroyed too.
    if (other.object().compareTag("Destination")) {
        Die();
    }
}

void Enemy::describe(engine::KindRegistry& registry) {
    registry.add<Enemy>("Enemy")
        .inherits<ArmedEnemy>()
        .field("damping", &Enemy::damping)
        .field("isDriveable", &Enemy::isDriveable)
        .field("canMove", &Enemy::canMove)
        .field("isMoving", &Enemy::isMoving)
        .field("anim", &Enemy::anim)
        .field("anim_Terriost", &Enemy::anim_Terriost)
        .field("Mover", &Enemy::Mover)
        .field("Tyres", &Enemy::Tyres)
        .field("CarBody", &Enemy::CarBody)
        .field("BodyColors", &Enemy::BodyColors)
        .field("Navigation", &Enemy::Navigation)
        .op("TakeDamage", &Enemy::TakeDamage)
        .op("Die", &Enemy::Die)
        .op("StopCar", &Enemy::StopCar)
        .op("Rotate_Tyres", &Enemy::Rotate_Tyres)
        .op("Shoot", &Enemy::Shoot)
        .op("Disable", &Enemy::Disable)
        .op("SpawnTrail", &Enemy::SpawnTrail);
}

} // namespace game
