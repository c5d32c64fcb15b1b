#include "engine/scene/kinds.h"
#include "game/combat/Bomb.h"
#include "game/kinds.h"

namespace game {

void registerEnemyKinds(engine::KindRegistry& registry) {
    registry.add<Bomb>("Bomb")
        .field("Tag", &Bomb::Tag)
        .field("blast_effect", &Bomb::blast_effect)
        .field("ExplosionClip", &Bomb::ExplosionClip)
        .field("Explosion_Sound", &Bomb::Explosion_Sound)
        .field("Explosion_effect", &Bomb::Explosion_effect)
        .field("fire_effect", &Bomb::fire_effect)
        .field("Tyres", &Bomb::Tyres)
        .field("BlastAnimator", &Bomb::BlastAnimator)
        .field("y", &Bomb::y)
        .field("sp", &Bomb::sp)
        .field("isAttacked", &Bomb::isAttacked)
        .op("wait", &Bomb::wait);
}

} // namespace game
