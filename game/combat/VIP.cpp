#include "game/combat/VIP.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"
#include "game/combat/Damage.h"
#include "game/combat/LiveController.h"

namespace game {

void VIP::onStart() {
    healthbar->setFillAmount(health);
}

void VIP::TakeDamage(float amount) {
    if (!isAlive) {
        return;
    }
    if (health > 0.0f) {
        // Before the hit lands: one that cannot reach the convoy (no convoy, no live controller)
        // leaves health and the bar as they were, so the two keep agreeing.
        Convey->isAttacked();
    }
    if (takeHit(health, amount) == HitResult::Destroyed) {
        Die();
        // Health is at or below 0 here, so the bar empties.
        healthbar->setFillAmount(health);
        return;
    }
    // The bar loses a hundredth per point whatever the starting health, so it tracks health
    // exactly only from 100.
    healthbar->setFillAmount(healthbar->fillAmount() - amount / 100.0f);
}

void VIP::Die() {
    isAlive = false;
    Convey->isVipKilled();
    Explosion_Effect->setActive(true);
    Fire_Effect->setActive(true);
    Explosion_Sound->play();
    for (const auto& tyre : Tyres) {
        tyre->setActive(false);
    }
    GameOver();
}

void VIP::GameOver() {
    liveController(runtime()).levelFail_CompleteStatusEvent(false);
}

void VIP::describe(engine::KindRegistry& registry) {
    registry.add<VIP>("VIP")
        .field("isAlive", &VIP::isAlive)
        .field("health", &VIP::health)
        .field("Convey", &VIP::Convey)
        .field("Explosion_Effect", &VIP::Explosion_Effect)
        .field("Fire_Effect", &VIP::Fire_Effect)
        .field("Explosion_Sound", &VIP::Explosion_Sound)
        .field("Tyres", &VIP::Tyres)
        .field("healthbar", &VIP::healthbar)
        .op("TakeDamage", &VIP::TakeDamage)
        .op("Die", &VIP::Die)
        .op("GameOver", &VIP::GameOver);
}

} // namespace game
