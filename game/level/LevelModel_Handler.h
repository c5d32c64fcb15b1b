#pragma once
// A level model: the root of one level's content inside the gameplay scene (path container on its
// first child, scenery, enemies, cutscene objects). It tells the gameplay controller the level's
// objective, whether the level opens with a cutscene and for how long, whether it shows a timer,
// and where the convoy starts. Every model sits inactive in the scene until the controller
// activates the selected one; the model created last is published as `LMH`.
//
// The cutscene's content (a timeline player, camera moves) is the model's own content and starts
// itself; this component only ends the cutscene phase: when `cutSceneDuration` has passed, or at
// once when the skip button calls skipCutSceneHandler(), it shows the gameplay buttons and opens
// the objective dialog.

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"

#include <string>
#include <vector>

namespace engine {
class KindRegistry;
class Runtime;
} // namespace engine

namespace game {

class TimerScript;

class LevelModel_Handler : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    // The most recently created level model of this runtime; empty before any, or once it is gone.
    static engine::Ref<LevelModel_Handler>& LMH(engine::Runtime& runtime);

    std::string primaryObjective;
    std::vector<std::string> secondaryObjectives;
    bool containsCutScene = false;
    // Set when the player skips the cutscene; not a scene value.
    bool skipCutScene = false;
    float cutSceneDuration = 0.0f;
    float timeAloted = 0.0f;
    engine::Ref<TimerScript> timerScript;
    bool isTimeOn = false;
    engine::Ref<engine::SceneObject> spawnPoint;

    // Waits cutSceneDuration seconds of scaled time, then, unless the cutscene was skipped, shows
    // the controller's buttons and opens its objective dialog. The controller starts it on itself.
    engine::Routine cutSceneCalled();
    void skipCutSceneHandler();

    void onCreate() override;

private:
    void endCutScene();
};

} // namespace game
