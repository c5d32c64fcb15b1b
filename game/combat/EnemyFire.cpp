/*
 * Casts one ray from the muzzle, sends a tracer to whatever it hits, and damages a VIP component
 * found on that object.
 */
#include "game/combat/EnemyFire.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/runtime.h"
#include "game/combat/SpawnTrail.h"
#include "game/combat/VIP.h"

namespace game {

void fireAtVip(engine::Component& shooter, const engine::SceneObject& muzzle,
               const engine::AssetRef<engine::ObjectTemplate>& trail,
               const engine::Ref<engine::SceneObject>& trailPoint, float damage) {
    const engine::Transform& at = muzzle.transform();
    const auto hit =
        shooter.runtime().model<engine::PhysicsWorld>().raycast(at.position(), at.forward());
    if (!hit) {
        return;
    }
    fireTracer(shooter, trail, trailPoint, hit->point);
    // A wall in front of the car takes the shot: the tracer ends there and the VIP loses nothing.
    if (VIP* vip = hit->object->get<VIP>()) {
        vip->TakeDamage(damage);
    }
}

} // namespace game
