/*
 * Starts a timer with the popup; the timer and the button both end in Close.
 */
#include "game/monetisation/NoVideoPopup.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace game {

void NoVideoPopup::onStart() {
    startRoutine(closeLater());
}

void NoVideoPopup::Close() {
    runtime().destroy(object());
}

engine::Routine NoVideoPopup::closeLater() {
    co_await engine::realSeconds(closeAfter);
    // Close destroys this component's own object, so it must stay the last step.
    Close();
}

void NoVideoPopup::describe(engine::KindRegistry& registry) {
    registry.add<NoVideoPopup>("NoVideoPopup")
        .field("closeAfter", &NoVideoPopup::closeAfter)
        .op("Close", &NoVideoPopup::Close);
}

} // namespace game
