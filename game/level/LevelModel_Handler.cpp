/*
 * Publishes the newest level model in the runtime's globals and ends the cutscene phase by one of
 * two paths. The timed routine and the skip handler both finish in endCutScene, which calls back
 * into the live gameplay controller. They share the skipCutScene flag: the skip sets it, and the
 * routine reads it after its wait so that it does not open the dialog again.
 */
#include "game/level/LevelModel_Handler.h"

#include "engine/scene/globals.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/TimerScript.h"

namespace game {

namespace {

struct LatestLevelModel {
    using type = engine::Ref<LevelModel_Handler>;
};

} // namespace

void LevelModel_Handler::describe(engine::KindRegistry& registry) {
    using M = LevelModel_Handler;
    registry.add<M>("LevelModel_Handler")
        .field("primaryObjective", &M::primaryObjective)
        .field("secondaryObjectives", &M::secondaryObjectives)
        .field("containsCutScene", &M::containsCutScene)
        .field("cutSceneDuration", &M::cutSceneDuration)
        .field("timeAloted", &M::timeAloted)
        .field("timerScript", &M::timerScript)
        .field("isTimeOn", &M::isTimeOn)
        .field("spawnPoint", &M::spawnPoint)
        .op("cutSceneCalled", &M::cutSceneCalled)
        .op("skipCutSceneHandler", &M::skipCutSceneHandler)
        .property("skipCutScene", [](const M& m) { return m.skipCutScene; });
}

engine::Ref<LevelModel_Handler>& LevelModel_Handler::LMH(engine::Runtime& runtime) {
    return runtime.globals().get<LatestLevelModel>();
}

void LevelModel_Handler::onCreate() {
    LMH(runtime()) = engine::refTo(*this);
}

engine::Routine LevelModel_Handler::cutSceneCalled() {
    // The routine runs on the controller, so the model may go while it waits.
    const engine::Ref<LevelModel_Handler> self = engine::refTo(*this);
    // With a duration of 5, a skip at second 2 opens the dialog then; the routine wakes at second
    // 5, sees the flag and does nothing. After the wait `this` may be gone, so members are reached
    // through self.
    co_await engine::seconds(cutSceneDuration);
    if (self && !self->skipCutScene) {
        self->endCutScene();
    }
}

void LevelModel_Handler::skipCutSceneHandler() {
    skipCutScene = true;
    endCutScene();
}

void LevelModel_Handler::endCutScene() {
    GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime());
    if (controller == nullptr) {
        throw engine::MissingReference(
            "no live GameplayScript_Handler (gsh) to show the buttons and the objective");
    }
    controller->showButtons();
    controller->ObjectiveDialoug();
}

} // namespace game
