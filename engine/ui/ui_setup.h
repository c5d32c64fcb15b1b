#pragma once
// The UI's part of engine/setup: its model with a backend.

#include "engine/core/types.h"

#include <memory>

namespace engine {

class Runtime;
class UiBackend;

// The headless UI's screen.
struct UiOptions : ScreenSize {
    // The safe area, in pixels from the lower-left corner; a width of 0 means the full screen.
    int safeX = 0;
    int safeY = 0;
    int safeWidth = 0;
    int safeHeight = 0;
};

// The UI model on `backend`, and "@sprite/Name" giving a sprite for any plain name.
void installUi(Runtime& runtime, std::unique_ptr<UiBackend> backend);
// Also makes "@sprite/Name" give a sprite for any plain name.
void installHeadlessUi(Runtime& runtime, const UiOptions& options);

} // namespace engine
