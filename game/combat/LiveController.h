#pragma once
// The convoy's pieces need the live gameplay controller whenever they act; a scene without one
// is a missing reference, logged at the boundary of the callback that needed it.

#include "engine/scene/handle.h"
#include "game/level/GameplayScript_Handler.h"

namespace game {

inline GameplayScript_Handler& liveController(engine::Runtime& runtime) {
    if (GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime)) {
        return *controller;
    }
    throw engine::MissingReference(
        "missing reference: no live GameplayScript_Handler in the scene");
}

} // namespace game
