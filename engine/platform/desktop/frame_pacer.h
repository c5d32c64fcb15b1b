#pragma once
// The timing of the desktop loop. Each turn of the loop asks for the step of the frame it is
// about to run: the wall time since the last frame, at most kMaxStep (a stall, a breakpoint or a
// slow machine then slows the game instead of making it jump; the runtime's physics takes the
// step in fixed 0.02 s slices). From a minimise or a lost focus until the restore or the regained
// focus there is no frame at all, and the time that passed meanwhile is dropped, so the game
// picks up where it was. A window that has had no focus event counts as focused (without a
// window manager, as under Xvfb, none may come). A run that no person plays (it has a time limit,
// an input script, an automatic player) is told to keep running without the focus: without a
// window manager another window takes the focus and never gives it back. The time scale is never
// touched: a pause that a dialog made is the game's own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

class FramePacer {
public:
    static constexpr double kMaxStep = 0.1;
    // The step of the first frame, and of the first after a suspension.
    static constexpr double kNominalStep = 1.0 / 60.0;

    void keepRunningUnfocused() { pausesUnfocused_ = false; }
    void focusLost() { focused_ = false; }
    void focusGained() {
        resumeIf([this] { focused_ = true; });
    }
    void minimised() { minimised_ = true; }
    void restored() {
        resumeIf([this] { minimised_ = false; });
    }
    bool suspended() const { return minimised_ || (!focused_ && pausesUnfocused_); }

    // The step of a frame that starts at `now` (seconds of the wall clock), or nothing while
    // suspended.
    std::optional<double> beginFrame(double now);
    // How long to wait, from `now`, before the next frame to keep to `framesPerSecond` (0 or
    // less: no wait).
    double waitBeforeNext(double now, int framesPerSecond) const;

private:
    template <class F> void resumeIf(F change) {
        const bool was = suspended();
        change();
        if (was && !suspended()) {
            last_.reset();
        }
    }

    bool focused_ = true;
    bool pausesUnfocused_ = true;
    bool minimised_ = false;
    std::optional<double> last_;
};

// The last frames' durations and the renderer's counts, for the F3 overlay.
struct FrameTimes {
    static constexpr size_t kHistory = 120;
    std::array<float, kHistory> milliseconds{};
    size_t next = 0;
    size_t count = 0;
    int drawCalls = 0;
    int instances = 0;
    int64_t triangles = 0;
    int shadowDrawCalls = 0;
    int64_t shadowTriangles = 0;
    double submitMs = 0.0;
    double driverMs = 0.0;

    void push(float ms) {
        milliseconds[next] = ms;
        next = (next + 1) % kHistory;
        count = count < kHistory ? count + 1 : kHistory;
    }
    float latest() const {
        return count == 0 ? 0.0f : milliseconds[(next + kHistory - 1) % kHistory];
    }
    float average() const;
};

} // namespace engine
