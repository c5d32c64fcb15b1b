/*
 * Turns an entry into a trigger volume into one of three actions, chosen in a fixed order: level
 * completion, then offering the task button, then running the task action at once. The two task
 * actions hand the zone's delays and events to the director, looked up anew each time. Completion
 * instead waits in a routine and then passes control to the level controller. Each branch writes
 * its trace row before it acts.
 */
#include "game/level/TaskTriger.h"

#include "engine/physics/collider.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelManager.h"

#include <nlohmann/json.hpp>
#include <string>

namespace game {

namespace {

LevelManager& liveDirector(engine::Runtime& runtime) {
    LevelManager* director = LevelManager::instance(runtime);
    if (director == nullptr) {
        throw engine::MissingReference("no live LevelManager (instance) for the trigger zone");
    }
    return *director;
}

// Prefers the id, as in #id; an object without one is named by its path in single quotes.
std::string zoneReference(const engine::SceneObject& zone) {
    return zone.id().empty() ? "'" + zone.path() + "'" : "#" + zone.id();
}

} // namespace

void TaskTriger::describe(engine::KindRegistry& registry) {
    using T = TaskTriger;
    registry.add<T>("TaskTriger")
        .field("isButtonEnabler", &T::isButtonEnabler)
        .field("delay1", &T::delay1)
        .field("delay2", &T::delay2)
        .field("levelComplet", &T::levelComplet)
        .field("fadeFlag", &T::fadeFlag)
        .field("LastCutScene", &T::LastCutScene)
        .field("trigerEvent1", &T::trigerEvent1)
        .field("trigerEvent2", &T::trigerEvent2)
        .op("LevelCompleteRoutine", &T::LevelCompleteRoutine);
}

void TaskTriger::onTriggerEnter(engine::Collider& other) {
    // Tested before the tag, so the Player check below never limits a level-complete zone.
    if (levelComplet) {
        traceAction(other, "complete");
        startRoutine(LevelCompleteRoutine());
        if (delay1 != 0.0f) {
            // Reached only with a nonzero `delay1`, so a zone that completes at once can leave
            // `LastCutScene` unset.
            LastCutScene->setActive(true);
        }
        return;
    }
    if (other.object().tag() != kPlayerTag) {
        return;
    }
    LevelManager& director = liveDirector(runtime());
    if (isButtonEnabler) {
        traceAction(other, "button");
        director.TaskButtonEnable(delay1, trigerEvent1, delay2, trigerEvent2);
        return;
    }
    traceAction(other, "direct");
    // TaskButtonPress takes no arguments: the action reaches it through these four director
    // fields, so they are filled first.
    director.TaskDelay1 = delay1;
    director.triggerEvent1 = trigerEvent1;
    director.TaskDelay2 = delay2;
    director.triggerEvent2 = trigerEvent2;
    director.TaskButtonPress();
    if (fadeFlag) {
        director.FadeScreen();
    }
}

void TaskTriger::onTriggerLeave(engine::Collider& /*other*/) {
    liveDirector(runtime()).TaskButton->setActive(false);
}

engine::Routine TaskTriger::LevelCompleteRoutine() {
    co_await engine::seconds(delay1);
    GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime());
    if (controller == nullptr) {
        throw engine::MissingReference(
            "no live GameplayScript_Handler (gsh) to complete the level");
    }
    // Started on the controller, so the outcome routine belongs to it and not to this zone.
    controller->startRoutine(controller->levelFail_CompleteStatus(true));
}

void TaskTriger::traceAction(const engine::Collider& other, std::string_view did) {
    runtime().trace().write(
        "zone", {{"id", zoneReference(object())}, {"tag", other.object().tag()}, {"did", did}});
}

} // namespace game
