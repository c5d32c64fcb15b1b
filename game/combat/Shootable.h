#pragma once
// What the player's gun can damage. The gun finds every component on the object its shot hits
// that derives from Shootable (enemy cars and helicopters do) and applies its damage to each one
// still alive, through applyGunHit:
//
//   class Enemy : public ShootableComponent {
//       bool isAlive = true;
//       float health = 100.0f;
//       bool targetAlive() const override { return isAlive; }
//       float& targetHealth() override { return health; }
//       void Die() override;
//   };
//
// A kind that derives from Shootable is a gun target; nothing else needs to change in the gun.
// A component kind derives from ShootableComponent, which also lists it among its runtime's gun
// targets (gunTargets) from its creation to its destruction, so whatever aims the gun reads that
// list rather than searching the scene.

#include "engine/scene/component.h"
#include "game/combat/Damage.h"

#include <cstdint>
#include <vector>

namespace engine {
class Runtime;
}

namespace game {

class Shootable {
public:
    virtual ~Shootable() = default;
    // The target's `isAlive`: a dead target takes no more hits.
    virtual bool targetAlive() const = 0;
    // The target's `health`, which the gun lowers.
    virtual float& targetHealth() = 0;
    // Destroys the target; the gun calls it on the first hit that finds health at or below 0.
    virtual void Die() = 0;
};

// A gun target that is a component. A kind that overrides onCreate or onDestroy calls these.
class ShootableComponent : public engine::Component, public Shootable {
public:
    void onCreate() override;
    void onDestroy() override;
};

// The gun targets of one runtime that have been created (their object was active once) and not
// destroyed, in the order they were created. `version` changes with every change to the list, so
// a reader may keep pointers into it until then.
struct GunTargetList {
    std::vector<ShootableComponent*> targets;
    uint64_t version = 0;
};

const GunTargetList& gunTargets(engine::Runtime& runtime);

// One hit of the gun: a live target loses `damage` while its health is above 0, and dies on the
// first hit that finds it at or below 0. A dead target is left as it is. True when this hit
// destroyed it.
inline bool applyGunHit(Shootable& target, float damage) {
    if (!target.targetAlive()) {
        return false;
    }
    if (takeHit(target.targetHealth(), damage) == HitResult::Destroyed) {
        target.Die();
        return true;
    }
    return false;
}

} // namespace game
