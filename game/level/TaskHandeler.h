#pragma once
// The task list of a scripted level, on the level model's root. Enabled (the director's
// EnableTaskHandelerScript, or enabled in the scene), it waits `delay` seconds of scaled time and
// starts the first task: the level's character (`playerNumber`) becomes the director's current
// one, is put at `playerSpawn` and comes on with its controls and camera, and the task panel shows
// the first task's description while that task's objects are active. Each StartNewTask (the
// director's TaskButtonPress) ends the current task, puts the character at its `PLayerPosition`
// when it has one, hides the panel, activates the next task's objects at once and shows its
// description `delay` seconds later. The list never goes back; a StartNewTask after the last task
// is one warning and changes nothing, so the level ends by its complete zone or the director's
// delayed completion.
//
// Each task shown writes a trace row {"kind":"task","level":N,"task":K,"text":...}.

#include "engine/scene/component.h"
#include "engine/time/routine.h"
#include "game/level/LevelTask.h"

#include <vector>

namespace engine {
class KindRegistry;
}

namespace game {

class LevelManager;

class TaskHandeler : public engine::Component {
public:
    static void describe(engine::KindRegistry& registry);

    std::vector<LevelTask> levelTask;
    int playerNumber = 0;
    engine::Ref<engine::SceneObject> playerSpawn;
    float delay = 0.0f;
    int taskNo = 0;

    void StartWithDelay();
    void StartNewTask(float delay);
    engine::Routine ActivateAfterTimeline(float delay);

    void onStart() override;

private:
    LevelManager& director() const;
    bool hasTask(int index) const;
    void showTask();
    void traceTask();
};

} // namespace game
