/*
 * Counts deaths against the size of the current wave and moves on when the count is reached: first
 * to the second wave, then to the level's completion.
 */
#include "game/level/DemoLevel.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/level/GameplayScript_Handler.h"

namespace game {

void DemoLevel::describe(engine::KindRegistry& registry) {
    using D = DemoLevel;
    registry.add<D>("DemoLevel")
        .field("enemykilled", &D::enemykilled)
        .field("enemyinWave", &D::enemyinWave)
        .field("waveChanged", &D::waveChanged)
        .field("cutscene", &D::cutscene)
        .field("wave1", &D::wave1)
        .field("wave2", &D::wave2)
        .op("EnemyDied", &D::EnemyDied)
        .op("NextWave", &D::NextWave);
}

void DemoLevel::onStart() {
    // The size comes from the list, replacing whatever the scene stored in the field.
    enemyinWave = static_cast<int>(wave1.size());
}

void DemoLevel::EnemyDied() {
    ++enemykilled;
    // With three enemies in the wave, the first two deaths return here and the third goes on.
    if (enemykilled < enemyinWave) {
        return;
    }
    if (!waveChanged) {
        NextWave();
        return;
    }
    GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime());
    if (controller == nullptr) {
        throw engine::MissingReference(
            "no live GameplayScript_Handler (gsh) to complete the level");
    }
    controller->startRoutine(controller->levelFail_CompleteStatus(true));
}

void DemoLevel::NextWave() {
    // The count restarts, so deaths of the first wave do not count towards the second.
    enemykilled = 0;
    for (const auto& enemy : wave2) {
        enemy->setActive(true);
    }
    enemyinWave = static_cast<int>(wave2.size());
    waveChanged = true;
}

} // namespace game
