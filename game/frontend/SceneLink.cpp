/*
 * Lets a scene's control load another scene by name, handing the request straight to the runtime.
 */
#include "game/frontend/SceneLink.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace game {

void SceneLink::describe(engine::KindRegistry& registry) {
    registry.add<SceneLink>("SceneLink").op("load", &SceneLink::load);
}

void SceneLink::load(std::string scene) {
    runtime().loadScene(scene);
}

} // namespace game
