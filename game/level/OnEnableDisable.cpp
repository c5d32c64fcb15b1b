/*
 * Shows the guns and points the canvas at the selection camera while this component is enabled,
 * and hides the guns again when it is disabled.
 */
#include "game/level/OnEnableDisable.h"

#include "engine/render/camera.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"

namespace game {

void OnEnableDisable::describe(engine::KindRegistry& registry) {
    using O = OnEnableDisable;
    registry.add<O>("OnEnableDisable")
        .field("Guns", &O::Guns)
        .field("canvas", &O::canvas)
        .field("SelectionCamera", &O::SelectionCamera);
}

void OnEnableDisable::onEnable() {
    canvas->mode = engine::CanvasMode::Screen;
    canvas->camera = SelectionCamera->object().ref();
    Guns->setActive(true);
}

void OnEnableDisable::onDisable() {
    // While the scene unloads, onDisable leaves the canvas and guns alone, as they are going too.
    if (runtime().unloadingScene()) {
        return;
    }
    canvas->mode = engine::CanvasMode::Screen;
    Guns->setActive(false);
}

} // namespace game
