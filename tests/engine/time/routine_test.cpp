// Routines: waits on each clock, ownership, nesting and failure.

#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeFixture;

namespace {

// Checks coroutine waits and calls scheduled by name, by counting what a component has done after
// a known stretch of simulated time. The routine bodies raise a step counter around their waits,
// so the count tells how far a body got, and two of them also record when they resumed. A test
// starts a routine or schedules a call, moves the clock by frames or seconds, then reads the
// counter, the number of live routines or the log.
class Waiter : public Component {
public:
    int steps = 0;
    double resumedAt = -1.0;

    Routine waitScaled(double s) {
        ++steps;
        co_await seconds(s);
        ++steps;
        // Unscaled time is recorded even after a scaled wait, so both kinds of wait can be checked
        // against one expected value.
        resumedAt = runtime().clock().realTime();
    }
    Routine waitReal(double s) {
        ++steps;
        co_await realSeconds(s);
        ++steps;
        resumedAt = runtime().clock().realTime();
    }
    Routine forever() {
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }
    Routine inner() {
        co_await seconds(0.1);
        ++steps;
    }
    Routine outer() {
        // Each finished child adds 1, and the 10 and 100 mark this body's own progress, so the
        // total gives the exact point reached: 11 after the first child, 112 after the second.
        co_await inner();
        steps += 10;
        co_await inner();
        steps += 100;
    }
    Routine failing(Ref<SceneObject> target) {
        co_await nextFrame();
        // The reference is first used after the wait, so the failure comes in a resumed routine
        // and not inside the start call.
        target->setName("never");
        ++steps;
    }
};

class RoutineTest : public testing::Test {
protected:
    RoutineTest() { f.kinds.add<Waiter>("Waiter"); }
    // Makes a new object on each call; the default name is the one the failure test expects in its
    // log line.
    Waiter& waiter(const char* name = "w") { return f.rt().createObject(name).add<Waiter>(); }
    RuntimeFixture f;
};

struct WaitCase {
    const char* name;
    bool real;
    double length;
    float timeScale;
    // Unscaled time at which the routine resumes; negative: not within the 3 s the case runs.
    double resumesAt;
};

class RoutineWaits : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeWhenTheirClockHasRunTheLength) {
    const WaitCase& c = GetParam();
    Waiter& w = waiter();
    f.rt().clock().setTimeScale(c.timeScale);
    w.startRoutine(c.real ? w.waitReal(c.length) : w.waitScaled(c.length));
    EXPECT_EQ(w.steps, 1) << "the body runs up to its first wait inside the start call";
    f.advance(3.0);
    if (c.resumesAt < 0) {
        EXPECT_EQ(w.steps, 1);
    } else {
        EXPECT_EQ(w.steps, 2);
        // A routine can resume only on a frame, so the time may be off by one frame of 1/60 s,
        // plus a little for rounding.
        EXPECT_NEAR(w.resumedAt, c.resumesAt, 1.0 / 60.0 + 1e-9);
    }
}

// A scaled wait takes its length divided by the time scale in real seconds: 1.0 at 0.5 resumes at
// 2.0, and at scale 0 it doesn't resume. The zero-length rows expect one frame even when paused,
// so they can't depend on scaled time moving.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineWaits,
    testing::Values(WaitCase{"scaled_1s", false, 1.0, 1.0f, 1.0},
                    WaitCase{"scaled_at_half_speed", false, 1.0, 0.5f, 2.0},
                    WaitCase{"scaled_stands_still_when_paused", false, 1.0, 0.0f, -1.0},
                    WaitCase{"real_ignores_the_pause", true, 1.0, 0.0f, 1.0},
                    WaitCase{"real_ignores_the_speed", true, 1.5, 2.0f, 1.5},
                    WaitCase{"zero_scaled_waits_a_frame", false, 0.0, 1.0f, 1.0 / 60.0},
                    WaitCase{"zero_scaled_waits_a_frame_even_paused", false, 0.0, 0.0f, 1.0 / 60.0},
                    WaitCase{"zero_real_waits_a_frame", true, 0.0, 1.0f, 1.0 / 60.0}),
    [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

TEST_F(RoutineTest, AZeroWaitResumesAtTheNextFrameNotTheSameOne) {
    Waiter& w = waiter();
    f.frame();
    w.startRoutine(w.waitScaled(0.0));
    EXPECT_EQ(w.steps, 1);
    f.frame();
    EXPECT_EQ(w.steps, 2);
}

TEST_F(RoutineTest, ARoutineOfADeactivatedOrDestroyedObjectNeverResumes) {
    Waiter& paused = waiter("paused");
    Waiter& destroyed = waiter("destroyed");
    paused.startRoutine(paused.forever());
    destroyed.startRoutine(destroyed.forever());
    f.frames(2);
    EXPECT_EQ(paused.steps, 3);
    paused.object().setActive(false);
    f.rt().destroy(destroyed.object());
    f.frames(3);
    // Reactivation must not revive the routine: the count stays at 3, one step from the start call
    // and two from the frames before deactivation.
    paused.object().setActive(true);
    f.frames(3);
    EXPECT_EQ(paused.steps, 3);
    EXPECT_EQ(f.rt().routines().count(), 0);
}

TEST_F(RoutineTest, ARoutineStartedOnAnotherComponentEndsWithThatComponentsObject) {
    Waiter& runner = waiter("runner");
    Waiter& worker = waiter("worker");
    // The worker's code runs, owned by the runner.
    runner.startRoutine(worker.forever());
    f.frames(2);
    EXPECT_EQ(worker.steps, 3);
    // Only the runner is deactivated. The worker stays active, yet its count stops, which shows
    // that the component starting a routine owns it.
    runner.object().setActive(false);
    f.frames(2);
    EXPECT_EQ(worker.steps, 3);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
    Waiter& w = waiter();
    w.startRoutine(w.outer());
    f.advance(0.1);
    EXPECT_EQ(w.steps, 11);
    f.advance(0.1);
    EXPECT_EQ(w.steps, 112);
    EXPECT_EQ(f.rt().routines().count(), 0);
}

TEST_F(RoutineTest, StoppingARoutineEndsItAndItsChild) {
    Waiter& w = waiter();
    RoutineHandle h = w.startRoutine(w.outer());
    EXPECT_TRUE(f.rt().routines().running(h));
    w.stopRoutine(h);
    // Both child waits together take 0.2 s, so 0.5 s would be enough to finish; a count of 0 shows
    // that the waiting child ended too.
    f.advance(0.5);
    EXPECT_EQ(w.steps, 0);
    EXPECT_EQ(f.rt().routines().count(), 0);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    Waiter& w = waiter();
    SceneObject& gone = f.rt().createObject("gone");
    Ref<SceneObject> target = gone.ref();
    f.rt().destroy(gone);
    f.frame();
    w.startRoutine(w.failing(target));
    f.frames(3);
    EXPECT_EQ(w.steps, 0);
    EXPECT_EQ(f.logs().count("Waiter on 'w': routine stopped: missing reference"), 1);
    EXPECT_EQ(f.rt().routines().count(), 0);
}

// [SECTION] Scheduled calls

class Pinger : public Component {
public:
    int pings = 0;
    void ping() { ++pings; }
};

class ScheduleTest : public testing::Test {
protected:
    // Scheduling finds the operation by its registered name, which is why "ping" is accepted here
    // while "pong" is refused below.
    ScheduleTest() { f.kinds.add<Pinger>("Pinger").op("ping", &Pinger::ping); }
    RuntimeFixture f;
};

TEST_F(ScheduleTest, OnceAndRepeatingCallsRunOnScaledTimeAndCanBeCancelled) {
    Pinger& once = f.rt().createObject("once").add<Pinger>();
    Pinger& every = f.rt().createObject("every").add<Pinger>();
    once.schedule("ping", 1.0f);
    every.scheduleRepeating("ping", 3.0f, 3.0f);
    f.advance(0.99);
    EXPECT_EQ(once.pings, 0);
    f.advance(0.02);
    EXPECT_EQ(once.pings, 1);
    f.rt().clock().setTimeScale(0.0f);
    f.advance(5.0);
    EXPECT_EQ(every.pings, 0);
    f.rt().clock().setTimeScale(1.0f);
    // Scaled time stood at about 1.01 through the pause, so this passes 9 and catches the calls
    // due at 3, 6 and 9.
    f.advance(8.0); // scaled time 9
    EXPECT_EQ(every.pings, 3);
    EXPECT_TRUE(every.isScheduled("ping"));
    every.cancelScheduled("ping");
    f.advance(6.0);
    EXPECT_EQ(every.pings, 3);
    EXPECT_EQ(once.pings, 1);
}

TEST_F(ScheduleTest, CallsAreDroppedWithTheirObjectAndUnknownOperationsAreRefused) {
    Pinger& p = f.rt().createObject("p").add<Pinger>();
    p.scheduleRepeating("ping", 0.5f, 0.5f);
    p.schedule("pong", 0.5f);
    EXPECT_EQ(f.logs().count("cannot schedule 'pong'"), 1);
    f.rt().destroy(p.object());
    f.advance(2.0);
    // The refusal of "pong" remains the only log line, so dropping the destroyed object's
    // repeating call is silent.
    EXPECT_EQ(f.logs().lines().size(), 1U);
}

} // namespace
