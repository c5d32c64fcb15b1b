/*
 * Hands the registry to each level component's own describe function, so the registered field and
 * operation names stay beside the classes they belong to.
 */
#include "engine/scene/kinds.h"
#include "game/frontend/LevelLaunchMenu.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "game/level/LevelModel_Handler.h"
#include "game/level/TimerScript.h"

namespace game {

void registerLevelKinds(engine::KindRegistry& registry) {
    GameplayScript_Handler::describe(registry);
    TimerScript::describe(registry);
    LevelModel_Handler::describe(registry);
    LevelLaunchMenu::describe(registry);
}

} // namespace game
