#pragma once
// The two-wave enemy counter of a demo level. The first wave's enemies stand active in the scene;
// when all of them are down the second wave's (inactive until then) come on, and when those are
// down too the level completes. Every further count requests the completion again, which the
// controller ignores (its first outcome wins).
//
// EnemyDied must run once per enemy. An enemy car's Die() repeats its effects when it is called
// again, so bind the count to what happens once: the scenes do it with a CollosionEvents on each
// enemy whose `disable` calls EnemyDied when the destroyed enemy is removed.

#include "engine/scene/component.h"

#include <vector>

namespace engine {
class KindRegistry;
}

namespace game {

class DemoLevel : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    int enemykilled = 0;
    int enemyinWave = 0;
    bool waveChanged = false;
    // Kept for the scene; nothing reads it.
    engine::Ref<engine::SceneObject> cutscene;
    std::vector<engine::Ref<engine::SceneObject>> wave1;
    std::vector<engine::Ref<engine::SceneObject>> wave2;

    void EnemyDied();
    void NextWave();

    void onStart() override;
};

} // namespace game
