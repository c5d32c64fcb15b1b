/*
 * Turns wall-clock readings into frame steps and waits, and averages the recorded frame times.
 */
#include "engine/platform/desktop/frame_pacer.h"

#include <algorithm>

namespace engine {

std::optional<double> FramePacer::beginFrame(double now) {
    if (suspended()) {
        return std::nullopt;
    }
    // A clock that steps back gives 0, a 5 s stall gives 0.1.
    const double step = last_ ? std::clamp(now - *last_, 0.0, kMaxStep) : kNominalStep;
    last_ = now;
    return step;
}

double FramePacer::waitBeforeNext(double now, int framesPerSecond) const {
    if (framesPerSecond <= 0 || !last_) {
        return 0.0;
    }
    // At 50 frames a second, 5 ms after the last start leaves 15 ms.
    return std::max(0.0, *last_ + 1.0 / framesPerSecond - now);
}

float FrameTimes::average() const {
    if (count == 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        sum += milliseconds[i];
    }
    return sum / static_cast<float>(count);
}

} // namespace engine
