/*
 * Steps a level through its ordered task list, with `taskNo` as the cursor the methods share.
 * onStart schedules StartWithDelay, which hands the character to the director and shows the first
 * task; StartNewTask then moves the cursor on and leaves the panel to the ActivateAfterTimeline
 * routine. Both paths end in showTask, which writes the panel text and a trace row. StartWithDelay
 * and StartNewTask test the index with hasTask before they touch the list.
 */
#include "game/level/TaskHandeler.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelManager.h"

#include <nlohmann/json.hpp>
#include <string>

namespace game {

void TaskHandeler::describe(engine::KindRegistry& registry) {
    using T = TaskHandeler;
    registry.add<T>("TaskHandeler")
        .field("levelTask", &T::levelTask)
        .field("playerNumber", &T::playerNumber)
        .field("playerSpawn", &T::playerSpawn)
        .field("delay", &T::delay)
        .field("taskNo", &T::taskNo)
        .op("StartWithDelay", &T::StartWithDelay)
        .op("StartNewTask", &T::StartNewTask)
        .op("ActivateAfterTimeline", &T::ActivateAfterTimeline);
}

void TaskHandeler::onStart() {
    // Scheduled by the name under which describe registers the operation; keep the two strings
    // alike.
    schedule("StartWithDelay", delay);
}

LevelManager& TaskHandeler::director() const {
    LevelManager* director = LevelManager::instance(runtime());
    if (director == nullptr) {
        throw engine::MissingReference("no live LevelManager (instance) for the task list");
    }
    return *director;
}

// The cast keeps the comparison signed. With 3 tasks, 0 to 2 pass; an empty list passes nothing.
bool TaskHandeler::hasTask(int index) const {
    return index >= 0 && index < static_cast<int>(levelTask.size());
}

void TaskHandeler::StartWithDelay() {
    LevelManager& d = director();
    // A bad `playerNumber` skips just the character's part; the first task is still shown below.
    if (playerNumber >= 0 && playerNumber < static_cast<int>(d.player.size())) {
        // The level's own character goes to the spawn, whichever was current before.
        d.playerNumber = playerNumber;
        d.placeCurrentPlayer(*playerSpawn, "StartWithDelay");
        d.PlayerEnable(0.0f);
    } else {
        log().warning(object().path() + ": TaskHandeler: playerNumber " +
                      std::to_string(playerNumber) + " names no character of the director's " +
                      "player (" + std::to_string(d.player.size()) +
                      "); the characters stay as they are");
    }
    if (!hasTask(taskNo)) {
        log().warning(object().path() + ": TaskHandeler: levelTask has no task " +
                      std::to_string(taskNo) + "; no task is shown");
        return;
    }
    showTask();
    levelTask[static_cast<size_t>(taskNo)].Tasks->setActive(true);
}

void TaskHandeler::StartNewTask(float delay) {
    // Looks one ahead: at `taskNo` 2 of 3 tasks, index 3 is refused and the last task's objects
    // stay active.
    if (!hasTask(taskNo + 1)) {
        log().warning(object().path() + ": TaskHandeler: StartNewTask after the last task (" +
                      std::to_string(taskNo) + " of " + std::to_string(levelTask.size()) +
                      "); nothing changes");
        return;
    }
    const LevelTask& ending = levelTask[static_cast<size_t>(taskNo)];
    if (ending.PLayerPosition) {
        director().placeCurrentPlayer(*ending.PLayerPosition, "StartNewTask");
    }
    ending.Tasks->setActive(false);
    // Moved on before the routine starts, because ActivateAfterTimeline takes its task from
    // `taskNo`, not from an argument.
    ++taskNo;
    director().ScreenUIDisable();
    startRoutine(ActivateAfterTimeline(delay));
}

engine::Routine TaskHandeler::ActivateAfterTimeline(float delay) {
    levelTask.at(static_cast<size_t>(taskNo)).Tasks->setActive(true);
    co_await engine::seconds(delay);
    showTask();
}

void TaskHandeler::showTask() {
    LevelManager& d = director();
    d.ScreenUIEnable();
    d.taskDisc->text = levelTask.at(static_cast<size_t>(taskNo)).TaskDiscription;
    traceTask();
}

void TaskHandeler::traceTask() {
    // Stays null in the row when no controller is live or its Levels does not hold this object;
    // otherwise it becomes the 0-based index there.
    nlohmann::ordered_json level = nullptr;
    if (GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime())) {
        for (size_t i = 0; i < controller->Levels.size(); ++i) {
            if (controller->Levels[i].get() == &object()) {
                level = static_cast<int>(i);
            }
        }
    }
    runtime().trace().write("task",
                            {{"level", level},
                             {"task", taskNo},
                             {"text", levelTask[static_cast<size_t>(taskNo)].TaskDiscription}});
}

} // namespace game
