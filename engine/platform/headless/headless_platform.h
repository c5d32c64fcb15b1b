#pragma once
// The headless backend: a fixed, simulated frame step and no window, sound card or GPU. Runs are
// reproducible: real time is frames times the step, never the wall clock.

#include <cstdint>
#include <functional>

namespace engine {

class Runtime;

struct RunLimits {
    // A run ends at the first of these (unscaled simulated seconds; frames), or when the game
    // quits. Negative: no limit.
    double seconds = -1.0;
    int64_t frames = -1;
};

class HeadlessPlatform {
public:
    static constexpr double kDefaultFrameStep = 1.0 / 60.0;

    explicit HeadlessPlatform(Runtime& runtime, double frameStep = kDefaultFrameStep)
        : runtime_(runtime), frameStep_(frameStep) {}

    void runFrame();
    // Runs frames until a limit is reached; returns the number of frames run. `afterFrame`, when
    // given, is called after each frame with the number of frames run so far.
    int64_t run(const RunLimits& limits, const std::function<void(int64_t)>& afterFrame = {});
    // Advances `seconds` of unscaled time (rounded to whole frames).
    void advance(double seconds);
    double frameStep() const { return frameStep_; }

private:
    Runtime& runtime_;
    double frameStep_;
};

} // namespace engine
