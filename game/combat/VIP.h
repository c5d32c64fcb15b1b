#pragma once
// The VIP on its car: health, a world-space health bar, and the death that stops the convoy and
// fails the level. Enemy shots find it on the object they hit.

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_image.h"
#include "game/combat/Convey.h"

#include <vector>

namespace game {

class VIP : public engine::Component {
public:
    bool isAlive = true;
    float health = 100.0f;
    engine::Ref<game::Convey> Convey;
    engine::Ref<engine::SceneObject> Explosion_Effect;
    engine::Ref<engine::SceneObject> Fire_Effect;
    engine::Ref<engine::AudioSource> Explosion_Sound;
    std::vector<engine::Ref<engine::SceneObject>> Tyres;
    // Scaled so that a health of 100 fills it.
    engine::Ref<engine::UiImage> healthbar;

    // One hit. It lowers health while health is above 0; the first hit that finds health at or
    // below 0 kills. A dead VIP ignores hits.
    void TakeDamage(float amount);
    void Die();
    // Asks the gameplay controller for the failed outcome.
    void GameOver();

    void onStart() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
