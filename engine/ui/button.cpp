/*
 * Lets pressed_ pair each release with an accepted press, so a release without one does nothing.
 */
#include "engine/ui/button.h"

#include "engine/scene/kinds.h"
#include "engine/ui/ui_model.h"

namespace engine {

void Button::pointerDown(glm::vec2 /*point*/) {
    if (!interactable || pressed_) {
        return;
    }
    pressed_ = true;
    traceUiCall(*this, "press");
    onPress.raise();
}

void Button::pointerUp(glm::vec2 /*point*/, bool over) {
    if (!pressed_) {
        return;
    }
    // Cleared before onRelease is raised, so its calls already see pressed() as false.
    pressed_ = false;
    traceUiCall(*this, "release");
    onRelease.raise();
    // Checked after onRelease, whose calls may have disabled the button; then no click follows.
    if (over && interactable && isActiveAndEnabled()) {
        traceUiCall(*this, "click");
        onClick.raise();
    }
}

void Button::describe(KindRegistry& registry) {
    registry.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("onClick", &Button::onClick)
        .property("pressed", [](const Button& b) { return b.pressed(); });
}

} // namespace engine
