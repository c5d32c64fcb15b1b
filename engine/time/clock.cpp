#include "engine/time/clock.h"

namespace engine {

namespace {
// Sums of frame steps carry rounding error; a step that is due to within this counts as due.
constexpr double kEpsilon = 1e-9;
} // namespace

int Clock::beginFrame(double realStep) {
    ++frame_;
    realStep_ = realStep;
    unscaledDelta_ = static_cast<float>(realStep);
    realTime_ += realStep;
    const double scaled = realStep * timeScale_;
    delta_ = static_cast<float>(scaled);
    time_ += scaled;
    accumulator_ += scaled;
    int steps = 0;
    while (accumulator_ + kEpsilon >= kPhysicsStep && steps < kMaxStepsPerFrame) {
        accumulator_ -= kPhysicsStep;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame && accumulator_ >= kPhysicsStep) {
        accumulator_ = 0.0;
    }
    if (accumulator_ < 0.0) {
        accumulator_ = 0.0;
    }
    return steps;
}

void Clock::beginPhysicsStep() {
    inPhysicsStep_ = true;
    physicsTime_ += kPhysicsStep;
    ++physicsSteps_;
}

} // namespace engine
