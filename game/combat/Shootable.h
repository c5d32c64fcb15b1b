#pragma once
// What the player's gun can damage. The gun finds every component on the object its shot hits
// that derives from Shootable (enemy cars and helicopters do, beside engine::Component) and applies
// its damage to each one still alive, through applyGunHit:
//
//   class Enemy : public engine::Component, public Shootable {
//       bool isAlive = true;
//       float health = 100.0f;
//       bool targetAlive() const override { return isAlive; }
//       float& targetHealth() override { return health; }
//       void Die() override;
//   };
//
// A kind that derives from Shootable is a gun target; nothing else needs to change in the gun.

#include "game/combat/Damage.h"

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

// One hit of the gun: a live target loses `damage` while its health is above 0, and dies on the
// first hit that finds it at or below 0. A dead target is left as it is.
inline void applyGunHit(Shootable& target, float damage) {
    if (!target.targetAlive()) {
        return;
    }
    if (takeHit(target.targetHealth(), damage) == HitResult::Destroyed) {
        target.Die();
    }
}

} // namespace game
