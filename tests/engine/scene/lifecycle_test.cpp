// The frame order, component lifecycle, destruction and handles of the runtime.

#include "engine/scene/runtime_internal.h"
#include "tests/support/runtime_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing::ElementsAre;
using testing_support::RuntimeFixture;

namespace {

using Journal = std::vector<std::string>;

// Writes every callback it gets into a journal, as "name:callback".
class Recorder : public Component {
public:
    // While this is null, callbacks go unrecorded. On an active object, creation and enabling run
    // inside add, before a test can set it.
    Journal* journal = nullptr;
    std::string label;
    bool scheduleOnStart = false;
    bool routineOnStart = false;

    void note(const std::string& what) const {
        if (journal != nullptr) {
            journal->push_back(label + ":" + what);
        }
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override {
        note("start");
        if (routineOnStart) {
            startRoutine(waitAFrame());
        }
        if (scheduleOnStart) {
            // Even with no delay the call waits: the frame order test sees it in the next frame,
            // after the updates.
            schedule("ping", 0.0f);
        }
    }
    void onPhysicsStep() override { note("physics"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void ping() { note("scheduled"); }

    // The two notes show where the routine is split: the first part runs during the start step,
    // the rest a frame later.
    Routine waitAFrame() {
        note("routine-begin");
        co_await nextFrame();
        note("routine-resume");
    }
};

// Activates an object during the input phase of a chosen frame.
class ActivateOnInput : public RuntimeSystem {
public:
    ActivateOnInput(Runtime& rt, SceneObject& target, uint64_t frame)
        : rt_(rt), target_(target), frame_(frame) {}
    void processInput() override {
        // An exact match, so the object is activated in that one frame and left alone in the
        // others.
        if (rt_.clock().frameCount() == frame_) {
            target_.setActive(true);
        }
    }

private:
    Runtime& rt_;
    SceneObject& target_;
    uint64_t frame_;
};

// Reaching through a dead target throws MissingReference before setName is called; while the
// target lives, it really is renamed.
class Thrower : public Component {
public:
    Ref<SceneObject> target;
    void onUpdate() override { target->setName("unreachable"); }
};

class Counter : public Component {
public:
    int updates = 0;
    void onUpdate() override { ++updates; }
};

class LifecycleTest : public testing::Test {
protected:
    LifecycleTest() {
        f.kinds.add<Recorder>("Recorder").op("ping", &Recorder::ping);
        f.kinds.add<Thrower>("Thrower").field("target", &Thrower::target);
        f.kinds.add<Counter>("Counter").field("updates", &Counter::updates);
    }

    // On an active object the journal misses create and enable, which have run by the time add
    // returns. On an inactive object they wait for activation and are recorded.
    Recorder& recorder(SceneObject& o, const std::string& label) {
        auto& r = o.add<Recorder>();
        r.journal = &journal;
        r.label = label;
        return r;
    }

    // Declared first: the runtime's last callbacks write into it as the fixture goes.
    Journal journal;
    RuntimeFixture f;
};

// Covers start, physics, input, update, scheduled calls, routines, late update and destruction. b
// wakes during input, after the physics step, yet still starts before that frame's updates, so it
// gets its first physics step only in frame 3.
TEST_F(LifecycleTest, TwoFramesFollowTheFrameOrder) {
    Runtime& rt = f.rt();
    SceneObject& a = rt.createObject("a");
    SceneObject& b = rt.createObject("b");
    b.setActive(false);
    // The journal pointer is set after add, so creation and enabling of a are not recorded.
    Recorder& ra = a.add<Recorder>();
    ra.journal = &journal;
    ra.label = "a";
    ra.routineOnStart = true;
    ra.scheduleOnStart = true;
    recorder(b, "b");
    ActivateOnInput system(rt, b, 2);
    rt.internal().addSystem(&system);

    f.frame(); // 1/60 s: no physics step is due yet
    f.frame(); // 2/60 s: the first 0.02 s step
    // Destruction completes at the end of the next frame, so a still gets all of frame 3 before
    // its disable and destroy.
    rt.destroy(a);
    f.frame();
    // The runtime was given a pointer to a local, which must be taken out before the local goes.
    rt.internal().removeSystem(&system);

    EXPECT_THAT(journal,
                ElementsAre("a:start", "a:routine-begin", "a:update", "a:late",
                            // frame 2
                            "a:physics", "b:create", "b:enable", "b:start", "a:update", "b:update",
                            "a:scheduled", "a:routine-resume", "a:late", "b:late",
                            // frame 3: one more step is due (0.05 s of time, 2 steps in all)
                            "a:physics", "b:physics", "a:update", "b:update", "a:late", "b:late",
                            "a:disable", "a:destroy"));
}

TEST_F(LifecycleTest, ActivatingRunsCreationInsideTheCallAndStartAtTheNextStartStep) {
    Runtime& rt = f.rt();
    SceneObject& parent = rt.createObject("parent");
    parent.setActive(false);
    SceneObject& child = rt.createObject("child", &parent);
    recorder(parent, "p");
    recorder(child, "c").setEnabled(false);

    parent.setActive(true);
    // A disabled component is still created; it is enabled (and started) only when enabled.
    EXPECT_THAT(journal, ElementsAre("p:create", "p:enable", "c:create"));
    EXPECT_TRUE(child.activeInHierarchy());

    journal.clear();
    child.get<Recorder>()->setEnabled(true);
    // Switched off and on before any frame has run, so neither component has started yet and each
    // start appears just once below.
    parent.setActive(false);
    parent.setActive(true);
    // The first frame reaches 1/60 s, short of the 0.02 s step, so no physics call is expected.
    f.frame();
    EXPECT_THAT(journal,
                ElementsAre("c:enable", "p:disable", "c:disable", "p:enable", "c:enable", "p:start",
                            "c:start", "p:update", "c:update", "p:late", "c:late"));
}

TEST_F(LifecycleTest, ComponentsThatHaveNotStartedGetNoPhysicsStep) {
    Runtime& rt = f.rt();
    SceneObject& o = rt.createObject("o");
    // Uses up 1/60 s, so that the next frame reaches 2/60 s and a physics step is due in it.
    f.frame();
    // Added after a frame whose start steps are done; the next frame's start runs before physics.
    recorder(o, "late-comer");
    f.frame(); // time 2/60: one physics step
    EXPECT_THAT(journal, ElementsAre("late-comer:start", "late-comer:physics", "late-comer:update",
                                     "late-comer:late"));
}

TEST_F(LifecycleTest, FiftyPhysicsStepsASecondAndNoneAtTimeScaleZero) {
    Runtime& rt = f.rt();
    f.advance(1.0);
    EXPECT_EQ(rt.clock().physicsStepCount(), 50U);
    rt.clock().setTimeScale(0.0f);
    f.advance(1.0);
    // At scale zero, game time and physics stand still while real time runs on to 2 s.
    EXPECT_EQ(rt.clock().physicsStepCount(), 50U);
    EXPECT_NEAR(rt.clock().time(), 1.0, 1e-9);
    EXPECT_NEAR(rt.clock().realTime(), 2.0, 1e-9);
    rt.clock().setTimeScale(0.5f);
    f.advance(2.0);
    // Two real seconds at half speed are one second of game time, hence 50 more steps.
    EXPECT_EQ(rt.clock().physicsStepCount(), 100U);
}

TEST_F(LifecycleTest, DelayedDestructionCompletesAtTheEndOfTheFrameAfterTheDelay) {
    Runtime& rt = f.rt();
    SceneObject& o = rt.createObject("doomed");
    recorder(o, "d");
    // The object is gone by the end, so the test asks about it through this handle and not through
    // the reference o.
    Ref<SceneObject> handle = o.ref();
    rt.destroy(o, 0.5f);
    f.advance(0.49);
    EXPECT_TRUE(handle.alive());
    EXPECT_TRUE(handle->activeInHierarchy());
    // Two more frames of 1/60 s carry the time past the 0.5 s delay.
    f.frames(2);
    EXPECT_FALSE(handle.alive());
    // A dead handle compares equal to null, but using it throws instead of returning anything.
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(journal.back(), "d:destroy");
    EXPECT_THROW(handle->name(), MissingReference);
}

TEST_F(LifecycleTest, AMissingReferenceIsLoggedAndTheNextComponentStillRuns) {
    Runtime& rt = f.rt();
    SceneObject& gone = rt.createObject("gone");
    SceneObject& o = rt.createObject("holder");
    Thrower& t = o.add<Thrower>();
    t.target = gone.ref();
    // Gives the reference the field name that the log line quotes.
    t.target.setFieldName("target");
    Counter& after = rt.createObject("after").add<Counter>();
    rt.destroy(gone);
    f.frames(3);
    EXPECT_EQ(after.updates, 3);
    // Two lines for three frames: the target lives until the end of the first frame, so only the
    // second and third updates throw. The counter in the other object still reaches 3.
    EXPECT_EQ(f.logs().count("Thrower on 'holder': update: missing reference: field 'target'"), 2);
}

TEST_F(LifecycleTest, HandlesOutliveTheirRuntimeAndNeverLookLiveInTheNext) {
    Ref<SceneObject> old = f.rt().createObject("first").ref();
    f.reset();
    EXPECT_FALSE(old.alive());
    Ref<SceneObject> fresh = f.rt().createObject("second").ref();
    EXPECT_FALSE(old.alive());
    EXPECT_TRUE(fresh.alive());
    // Each is the first object its test creates in its runtime, so a handle has to tell the
    // runtimes apart too.
    EXPECT_FALSE(old == fresh);
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndEmptiesEveryHandle) {
    Runtime& rt = f.rt();
    SceneObject& parent = rt.createObject("parent");
    SceneObject& child = rt.createObject("child", &parent);
    Ref<Counter> counter = refTo(child.add<Counter>());
    Ref<SceneObject> childRef = child.ref();
    f.frame();
    rt.destroy(parent);
    // The destruction asked for above completes at the end of this frame; the component's handle
    // dies along with the object's.
    f.frame();
    EXPECT_FALSE(childRef.alive());
    EXPECT_FALSE(counter.alive());
    EXPECT_TRUE(rt.findAll<Counter>().empty());
}

TEST_F(LifecycleTest, FindAllSeesEnabledComponentsOnActiveObjectsOnly) {
    Runtime& rt = f.rt();
    rt.createObject("on").add<Counter>();
    rt.createObject("disabled").add<Counter>().setEnabled(false);
    SceneObject& inactive = rt.createObject("inactive");
    inactive.add<Counter>();
    inactive.setActive(false);
    SceneObject& kept = rt.createObject("kept");
    kept.add<Counter>();
    // Surviving loads must not hide an object from the search, so this one is expected in the
    // result.
    rt.markSurvivesLoads(kept);

    const auto all = rt.findAll<Counter>();
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0]->object().name(), "on");
    EXPECT_EQ(all[1]->object().name(), "kept");
}

TEST_F(LifecycleTest, ACopyPointsIntoItselfAndKeepsOutsideReferences) {
    Runtime& rt = f.rt();
    SceneObject& outside = rt.createObject("outside");
    SceneObject& original = rt.createObject("car");
    original.setTag("VIP");
    SceneObject& wheel = rt.createObject("wheel", &original);
    Thrower& self = original.add<Thrower>();
    // This target lies inside the copied tree and must become the copied wheel; the wheel's own
    // target lies outside it and must stay the same object.
    self.target = wheel.ref();
    Thrower& out = wheel.add<Thrower>();
    out.target = outside.ref();

    SceneObject& copy = rt.instantiate(original, {10, 0, 0}, quatFromEuler({0, 90, 0}));
    // Stops the test here if the child is missing, since the next line indexes it.
    ASSERT_EQ(copy.children().size(), 1U);
    SceneObject& copiedWheel = *copy.children()[0];
    EXPECT_EQ(copy.tag(), "VIP");
    EXPECT_EQ(copy.get<Thrower>()->target.get(), &copiedWheel);
    EXPECT_EQ(copiedWheel.get<Thrower>()->target.get(), &outside);
    EXPECT_NEAR(copy.transform().position().x, 10.0f, 1e-6f);
    // A 90 degree turn about y swings forward from +z to +x.
    EXPECT_NEAR(copy.transform().forward().x, 1.0f, 1e-6f);
    EXPECT_TRUE(copy.activeInHierarchy());
}

} // namespace
