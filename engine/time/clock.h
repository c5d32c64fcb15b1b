#pragma once
// The runtime's clocks. Scaled time advances by the frame step times the time scale and stands
// still at time scale 0; real time advances by the frame step alone. Headless, the frame step is
// simulated, so real time is frames times the step and never the wall clock.

#include <cstdint>

namespace engine {

class Clock {
public:
    static constexpr double kPhysicsStep = 0.02;
    // A long frame runs at most this many physics steps; the rest of the time is dropped.
    static constexpr int kMaxStepsPerFrame = 8;

    double time() const { return time_; }
    double realTime() const { return realTime_; }
    // The current frame's scaled step, or the physics step inside a physics step.
    float deltaTime() const { return inPhysicsStep_ ? static_cast<float>(kPhysicsStep) : delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    // The current frame's real step as the platform gave it, unrounded, so a replay can give the
    // same.
    double realStep() const { return realStep_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    uint64_t frameCount() const { return frame_; }
    double physicsTime() const { return physicsTime_; }
    uint64_t physicsStepCount() const { return physicsSteps_; }

    // Starts a frame of `realStep` seconds; returns the number of physics steps it runs.
    int beginFrame(double realStep);
    void beginPhysicsStep();
    void endPhysicsStep() { inPhysicsStep_ = false; }

private:
    double time_ = 0.0;
    double realTime_ = 0.0;
    double realStep_ = 0.0;
    double accumulator_ = 0.0;
    double physicsTime_ = 0.0;
    uint64_t physicsSteps_ = 0;
    float delta_ = 0.0f;
    float unscaledDelta_ = 0.0f;
    float timeScale_ = 1.0f;
    uint64_t frame_ = 0;
    bool inPhysicsStep_ = false;
};

} // namespace engine
