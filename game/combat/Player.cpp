/*
 * Runs the gun as a small state machine. The button calls only set isShooting; onUpdate reads it,
 * paces the shots through nextfirerate and calls Shoot, which either casts a ray and spends a
 * bullet or starts a reload. The reload is a routine that blocks firing through isReloading until
 * it refills the magazine. onStart has to run first, since ready_ stays false until it has found
 * the references set.
 */
#include "game/combat/Player.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/Shootable.h"
#include "game/combat/SpawnTrail.h"

#include <string>

namespace game {

namespace {
const std::string kFire = "fire";
const std::string kReload = "reload";
} // namespace

void Player::FireDown() {
    // Only raises the flag, so a press and release that both fall between two updates fire
    // nothing.
    isShooting = true;
}

void Player::FireUp() {
    isShooting = false;
}

void Player::onStart() {
    ready_ = referencesSet();
    // Tested apart from ready_: the label shows the first magazine even when another missing
    // reference keeps the gun from firing.
    if (BulletTxt) {
        showBullets();
    }
}

bool Player::referencesSet() {
    std::string missing;
    const auto check = [&missing](bool set, const char* field) {
        if (!set) {
            missing += missing.empty() ? field : std::string(", ") + field;
        }
    };
    check(BulletTxt.alive(), "BulletTxt");
    check(Anim.alive(), "Anim");
    check(GunEndPoint.alive(), "GunEndPoint");
    check(BulletTrailPoint.alive(), "BulletTrailPoint");
    check(MuzzleEffect.alive(), "MuzzleEffect");
    check(static_cast<bool>(BulletTrail), "BulletTrail");
    check(GunSounds.alive(), "GunSounds");
    if (missing.empty()) {
        return true;
    }
    // Once, rather than a failed shot every frame.
    log().error(runtime().describe(*this) + ": " + missing + ": not set; the gun does not fire");
    return false;
}

void Player::onEnable() {
    // A reload cut short by the object going inactive starts over, so the gun never stays stuck
    // in Reloading; one that kept running while only the component was off goes on.
    if (isReloading && !runtime().routines().running(reload_)) {
        // The wait begins again at the full ReloadTime; time served before the interruption is not
        // credited.
        reload_ = startRoutine(GunReloaded());
    }
}

void Player::onDisable() {
    // A fire button hidden while held never reports its release.
    isShooting = false;
}

void Player::onUpdate() {
    // While paused nothing moves: a shot that fell due as the game paused waits for it to go on.
    if (!ready_ || runtime().clock().timeScale() <= 0.0f) {
        return;
    }
    if (!isShooting || isReloading) {
        Anim->setBool(kFire, false);
        return;
    }
    const double now = runtime().clock().time();
    if (now >= nextfirerate) {
        // Counted from now rather than from the missed due time, so a slow frame is not followed
        // by a burst. A shot at 10.0 s sets about 10.143 s.
        nextfirerate = static_cast<float>(now + 1.0 / kFireRate);
        Shoot();
    }
}

void Player::Shoot() {
    // The shot that spends the last bullet does not reload. The counter stays at 0 until the next
    // due shot arrives here with the button still held.
    if (Bullets <= 0) {
        startReload();
        return;
    }
    Anim->setBool(kFire, true);
    MuzzleEffect->play();
    GunSounds->clip = ShootingSound;
    GunSounds->play();
    const engine::Transform& muzzle = GunEndPoint->transform();
    if (auto hit = runtime().model<engine::PhysicsWorld>().raycast(
            muzzle.position(), muzzle.forward(), distance, kShotLayers)) {
        fireAt(*hit);
    }
    // A miss costs a bullet and counts as fired too, since this stands outside the hit branch.
    --Bullets;
    ++shotsFired_;
    showBullets();
}

engine::Routine Player::SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint) {
    return game::SpawnTrail(std::move(trail), hitPoint);
}

engine::Routine Player::GunReloaded() {
    co_await engine::seconds(ReloadTime);
    // Sets the count rather than adding to it, and does so before isReloading clears, so firing
    // resumes with a full magazine.
    Bullets = kFullMagazine;
    showBullets();
    isReloading = false;
}

void Player::startReload() {
    Anim->setTrigger(kReload);
    reload_ = startRoutine(GunReloaded());
    isReloading = true;
}

void Player::fireAt(const engine::RaycastHit& hit) {
    fireTracer(*this, BulletTrail, BulletTrailPoint, hit.point);
    sparkAt(hit);
    // Indexed: a target's Die() may add components to its object.
    for (size_t i = 0; i < hit.object->components().size(); ++i) {
        // Components that are not Shootable are skipped. With damage 25, a target at health 100
        // reaches 0 on the fourth hit; the fifth destroys it and adds the kill.
        if (auto* target = dynamic_cast<Shootable*>(hit.object->components()[i].get())) {
            if (applyGunHit(*target, damage)) {
                ++kills_;
            }
        }
    }
}

void Player::sparkAt(const engine::RaycastHit& hit) {
    if (!HitEffect) {
        return;
    }
    engine::Transform& sparks = HitEffect->transform();
    sparks.setPosition(hit.point);
    // Aiming at a point one normal away from the surface turns the effect's forward axis outward.
    sparks.lookAt(hit.point + hit.normal);
    HitEffect->emit(HitEffect->burst);
}

void Player::showBullets() {
    // Does not test BulletTxt itself: onStart does that before calling, and onUpdate holds its
    // shots back until ready_ is true.
    BulletTxt->setText(std::to_string(Bullets));
}

void Player::describe(engine::KindRegistry& registry) {
    registry.add<Player>("Player")
        .field("distance", &Player::distance)
        .field("Bullets", &Player::Bullets)
        .field("damage", &Player::damage)
        .field("ReloadTime", &Player::ReloadTime)
        .field("BulletTxt", &Player::BulletTxt)
        .field("Anim", &Player::Anim)
        .field("GunEndPoint", &Player::GunEndPoint)
        .field("BulletTrailPoint", &Player::BulletTrailPoint)
        .field("MuzzleEffect", &Player::MuzzleEffect)
        .field("HitEffect", &Player::HitEffect)
        .field("BulletTrail", &Player::BulletTrail)
        .field("GunSounds", &Player::GunSounds)
        .field("ShootingSound", &Player::ShootingSound)
        .field("EmptySound", &Player::EmptySound)
        .property("isReloading", [](const Player& p) { return p.isReloading; })
        .property("isShooting", [](const Player& p) { return p.isShooting; })
        .property("nextfirerate", [](const Player& p) { return p.nextfirerate; })
        .op("FireDown", &Player::FireDown)
        .op("FireUp", &Player::FireUp)
        .op("Shoot", &Player::Shoot)
        .op("SpawnTrail", &Player::SpawnTrail)
        .op("GunReloaded", &Player::GunReloaded);
}

} // namespace game
