/*
 * Drives the runtime by a fixed step, frame by frame, until a limit or a quit request (run) or for
 * a given time (advance).
 */
#include "engine/platform/headless/headless_platform.h"

#include "engine/scene/runtime.h"

#include <cmath>

namespace engine {

void HeadlessPlatform::runFrame() {
    runtime_.runFrame(frameStep_);
}

int64_t HeadlessPlatform::run(const RunLimits& limits,
                              const std::function<void(int64_t)>& afterFrame) {
    int64_t frames = 0;
    // Whole frames: a limit of S seconds runs round(S / step) frames.
    const int64_t frameLimit =
        limits.seconds >= 0.0 ? std::llround(limits.seconds / frameStep_) : -1;
    // Checked before each frame, so a limit of 0 runs none, and a quit requested in afterFrame
    // stops the next frame.
    while (!runtime_.quitRequested()) {
        if (limits.frames >= 0 && frames >= limits.frames) {
            break;
        }
        if (frameLimit >= 0 && frames >= frameLimit) {
            break;
        }
        runFrame();
        ++frames;
        if (afterFrame) {
            afterFrame(frames);
        }
    }
    return frames;
}

// Ignores quit requests and carries no remainder over: at 1/60 s a step, 0.008 s is 0.48 of a
// frame and runs nothing, however often it is called.
void HeadlessPlatform::advance(double seconds) {
    const int64_t frames = std::llround(seconds / frameStep_);
    for (int64_t i = 0; i < frames; ++i) {
        runFrame();
    }
}

} // namespace engine
