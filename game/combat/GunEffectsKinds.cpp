/*
 * Registers the player's gun, the camera effects and a few scene props with the engine's registry.
 * registerGunAndEffectsKinds hands the same registry to three local helpers, one for each group.
 * Settings are bound as fields by member pointer, while state that the components work out as they
 * run goes through getters. Some of those getters reshape the value, turning a vector, a render
 * target or a reference into something simple to report.
 */
#include "engine/scene/kinds.h"
#include "game/combat/CameraEffect.h"
#include "game/combat/CameraShake.h"
#include "game/combat/Indicator.h"
#include "game/combat/LookCamera.h"
#include "game/combat/Player.h"
#include "game/combat/Rotation.h"
#include "game/combat/Waterflow.h"
#include "game/kinds.h"

namespace game {

namespace {

// isReloading, isShooting and nextfirerate go through getters that return copies, so the gun's
// running state can be read here but not set. FireDown, FireUp and the other ops are the ways to
// act on it.
void registerGun(engine::KindRegistry& registry) {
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

// shaketrue is looked up by runtime, not by component, so two CameraShake components in the same
// runtime report the same flag. Enemy cars and helicopters raise it when they are destroyed.
void registerCameraEffects(engine::KindRegistry& registry) {
    registry.add<CameraShake>("CameraShake")
        .field("camTransform", &CameraShake::camTransform)
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor)
        .property("shaketrue",
                  [](const CameraShake& s) { return CameraShake::shaketrue(s.runtime()); })
        .property(
            "originalPos",
            [](const CameraShake& s) {
                // The vector is reported as an array in x, y, z order: a position of (1, 2, 3)
                // gives [1, 2, 3].
                return engine::Json::array({s.originalPos.x, s.originalPos.y, s.originalPos.z});
            })
        .op("shakecamera", &CameraShake::shakecamera);

    registry.add<CameraEffect>("CameraEffect")
        .field("m_Mat", &CameraEffect::m_Mat)
        .field("m_Enable", &CameraEffect::m_Enable)
        .field("m_ThermalHigh", &CameraEffect::m_ThermalHigh)
        .field("m_BlurAmount", &CameraEffect::m_BlurAmount)
        .field("m_DimensionsX", &CameraEffect::m_DimensionsX)
        .field("m_DimensionsY", &CameraEffect::m_DimensionsY)
        .property("m_RT", [](const CameraEffect& e) {
            // The null test must come first, as m_RT may point to nothing. An empty value is then
            // reported; otherwise only the size is, so a 640 by 360 target gives [640, 360].
            return e.m_RT == nullptr ? engine::Json()
                                     : engine::Json::array({e.m_RT->width(), e.m_RT->height()});
        });

    // rotY is reported only, since the camera keeps it within its pitch limit as it turns.
    registry.add<LookCamera>("LookCamera")
        .field("speedNormal", &LookCamera::speedNormal)
        .field("speedFast", &LookCamera::speedFast)
        .field("mouseSensitivityX", &LookCamera::mouseSensitivityX)
        .field("mouseSensitivityY", &LookCamera::mouseSensitivityY)
        .property("rotY", [](const LookCamera& l) { return l.rotY; });
}

void registerSceneProps(engine::KindRegistry& registry) {
    // rend is reported as true or false, telling whether the reference is alive rather than what
    // it refers to.
    registry.add<Waterflow>("Waterflow")
        .field("scrollSpeed", &Waterflow::scrollSpeed)
        .property("rend", [](const Waterflow& w) { return w.rend.alive(); });
    registry.add<Rotation>("Rotation").field("speed", &Rotation::speed);
    registry.add<Indicator>("Indicator")
        .field("x", &Indicator::x)
        .field("y", &Indicator::y)
        .field("z", &Indicator::z);
}

} // namespace

// The single way in to the helpers above, which cannot be called from other files.
void registerGunAndEffectsKinds(engine::KindRegistry& registry) {
    registerGun(registry);
    registerCameraEffects(registry);
    registerSceneProps(registry);
}

} // namespace game
