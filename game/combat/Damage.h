#pragma once
// The damage rule of everything that can be shot: a hit lowers health while it is above 0, and
// the first hit that finds health already at or below 0 destroys. So the hit that takes health to
// 0 or below does not kill; with a health of 100 and hits of 10, the eleventh hit does.

namespace game {

enum class HitResult { Damaged, Destroyed };

inline HitResult takeHit(float& health, float amount) {
    if (health > 0.0f) {
        health -= amount;
        return HitResult::Damaged;
    }
    return HitResult::Destroyed;
}

} // namespace game
