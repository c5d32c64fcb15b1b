/*
 * Turns presses on a UI rectangle into holds of a named button in the input model's touch layer.
 */
#include "engine/input/touch_button.h"

#include "engine/input/input_model.h"
#include "engine/scene/kinds.h"

namespace engine {

void TouchButton::onEnable() {
    runtime().model<InputModel>().touch().declareButton(button);
}

void TouchButton::onDisable() {
    // A control disabled in mid-press may get no pointerUp, so the release it still owes is made
    // here.
    if (held_) {
        held_ = false;
        runtime().model<InputModel>().touch().releaseButton(button);
    }
}

void TouchButton::pointerDown(glm::vec2 /*point*/) {
    held_ = true;
    runtime().model<InputModel>().touch().pressButton(button);
}

void TouchButton::pointerUp(glm::vec2 /*point*/, bool /*over*/) {
    held_ = false;
    runtime().model<InputModel>().touch().releaseButton(button);
}

void TouchButton::describe(KindRegistry& registry) {
    registry.add<TouchButton>("TouchButton").field("button", &TouchButton::button);
}

} // namespace engine
