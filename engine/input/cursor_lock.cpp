/*
 * Keeps each reason to withhold the lock in its own flag.
 */
#include "engine/input/cursor_lock.h"

namespace engine {

void CursorLock::ask(bool wanted) {
    wanted_ = wanted;
    escaped_ = false;
}

void CursorLock::escape() {
    escaped_ = true;
}

void CursorLock::setPaused(bool paused) {
    // Only the change from paused to running clears an escape; repeating setPaused(false) leaves
    // it standing.
    if (paused_ && !paused) {
        escaped_ = false;
    }
    paused_ = paused;
}

void CursorLock::setFocused(bool focused) {
    if (!focused_ && focused) {
        escaped_ = false;
    }
    focused_ = focused;
}

void CursorLock::worldPressed() {
    escaped_ = false;
}

} // namespace engine
