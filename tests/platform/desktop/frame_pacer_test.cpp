// The desktop loop's timing: clamped steps from the wall clock, and no frames while the window is
// minimised or in the background (unless the run is told to keep running without the focus), with
// the time away dropped.

#include "engine/platform/desktop/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using engine::FramePacer;

TEST(FramePacer, StepsFollowTheWallClockClampedAndTheFirstIsNominal) {
    FramePacer pacer;
    EXPECT_DOUBLE_EQ(*pacer.beginFrame(100.0), FramePacer::kNominalStep);
    EXPECT_NEAR(*pacer.beginFrame(100.02), 0.02, 1e-9);
    // A stall of two seconds plays as one long frame, not a jump.
    EXPECT_DOUBLE_EQ(*pacer.beginFrame(102.02), FramePacer::kMaxStep);
    // A clock that steps back gives an empty frame, never a negative one.
    EXPECT_DOUBLE_EQ(*pacer.beginFrame(101.0), 0.0);
}

struct SuspendCase {
    const char* name;
    void (*away)(FramePacer&);
    void (*back)(FramePacer&);
};

TEST(FramePacer, NoFramesWhileAwayAndTheTimeAwayIsDropped) {
    const SuspendCase cases[] = {
        {"focus", [](FramePacer& p) { p.focusLost(); }, [](FramePacer& p) { p.focusGained(); }},
        {"minimise", [](FramePacer& p) { p.minimised(); }, [](FramePacer& p) { p.restored(); }},
        {"both, restored in the other order",
         [](FramePacer& p) {
             p.minimised();
             p.focusLost();
         },
         [](FramePacer& p) {
             p.focusGained();
             p.restored();
         }},
    };
    for (const SuspendCase& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer;
        pacer.beginFrame(10.0);
        c.away(pacer);
        EXPECT_TRUE(pacer.suspended());
        EXPECT_FALSE(pacer.beginFrame(10.5));
        EXPECT_FALSE(pacer.beginFrame(40.0));
        c.back(pacer);
        EXPECT_FALSE(pacer.suspended());
        EXPECT_DOUBLE_EQ(*pacer.beginFrame(70.0), FramePacer::kNominalStep);
        EXPECT_NEAR(*pacer.beginFrame(70.016), 0.016, 1e-9);
    }
}

TEST(FramePacer, StillMinimisedAfterFocusReturnsAndAWindowWithoutFocusEventsRuns) {
    FramePacer pacer;
    EXPECT_FALSE(pacer.suspended());
    pacer.minimised();
    pacer.focusLost();
    pacer.focusGained();
    EXPECT_TRUE(pacer.suspended());
}

TEST(FramePacer, ARunToldToKeepRunningUnfocusedStepsOnWithoutTheFocusButNotMinimised) {
    FramePacer pacer;
    pacer.keepRunningUnfocused();
    pacer.beginFrame(10.0);
    pacer.focusLost();
    EXPECT_FALSE(pacer.suspended());
    EXPECT_NEAR(*pacer.beginFrame(10.02), 0.02, 1e-9) << "the wall clock goes on counting";
    pacer.minimised();
    EXPECT_FALSE(pacer.beginFrame(10.5));
    pacer.restored();
    EXPECT_DOUBLE_EQ(*pacer.beginFrame(11.0), FramePacer::kNominalStep);
}

TEST(FramePacer, WaitKeepsToTheTargetRateAndNotWithout) {
    FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.waitBeforeNext(0.0, 30), 0.0);
    pacer.beginFrame(1.0);
    EXPECT_NEAR(pacer.waitBeforeNext(1.01, 30), 1.0 / 30 - 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(pacer.waitBeforeNext(1.5, 30), 0.0);
    EXPECT_DOUBLE_EQ(pacer.waitBeforeNext(1.01, -1), 0.0);
}

} // namespace
