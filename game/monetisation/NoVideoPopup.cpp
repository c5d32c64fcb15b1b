/*
 * Starts a real-time countdown when the component starts; both the countdown and the button end in
 * Close.
 */
#include "game/monetisation/NoVideoPopup.h"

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
    Close();
}

} // namespace game
