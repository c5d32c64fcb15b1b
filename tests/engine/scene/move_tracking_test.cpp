// Move tracking: what keeps a copy of a world place hears of every change to it, once a drain.

#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace engine;
using testing_support::RuntimeFixture;

namespace {

struct Probe : MoveTracker {
    std::string name;
};

// No frames run here: the physics world drains the queue in its steps and expects colliders.
class MoveTracking : public testing::Test {
protected:
    MoveTracking()
        : car(f.rt().createObject("car")), volume(f.rt().createObject("volume", &car)),
          wheel(f.rt().createObject("wheel", &car)), rim(f.rt().createObject("rim", &wheel)),
          other(f.rt().createObject("other")) {
        car.trackMoves(carProbe);
        volume.trackMoves(volumeProbe);
        rim.trackMoves(rimProbe);
        drained();
    }
    // Trackers leave their objects before the objects go, as colliders do when disabled;
    // untracking one that already left does nothing.
    ~MoveTracking() override {
        car.untrackMoves(carProbe);
        volume.untrackMoves(volumeProbe);
        rim.untrackMoves(rimProbe);
    }

    std::multiset<std::string> drained() {
        std::multiset<std::string> names;
        f.rt().drainMoved([&](MoveTracker& t) { names.insert(static_cast<Probe&>(t).name); });
        return names;
    }

    RuntimeFixture f;
    SceneObject& car;
    SceneObject& volume;
    SceneObject& wheel;
    SceneObject& rim;
    SceneObject& other;
    Probe carProbe{{}, "car"};
    Probe volumeProbe{{}, "volume"};
    Probe rimProbe{{}, "rim"};
};

using Names = std::multiset<std::string>;

TEST_F(MoveTracking, AMoveReportsEveryTrackerAtOrBelowTheMovedObjectOnceADrain) {
    car.transform().setLocalPosition({1, 0, 0});
    car.transform().rotate({0, 1, 0}, 10.0f);
    volume.transform().setLocalPosition({0, 0, 1});
    EXPECT_EQ(drained(), (Names{"car", "volume", "rim"}));
    EXPECT_EQ(drained(), Names{});

    // Below the moved object only; an untracked object in between is passed through.
    wheel.transform().rotate({-1, 0, 0}, 50.0f);
    EXPECT_EQ(drained(), Names{"rim"});
    // Reading places queues nothing.
    (void)rim.transform().position();
    EXPECT_EQ(drained(), Names{});
    // A layer change counts for the object's own trackers.
    car.setLayer(3);
    EXPECT_EQ(drained(), Names{"car"});
}

TEST_F(MoveTracking, ReparentingAndUntrackingChangeWhoHearsOfAMove) {
    wheel.setParent(&other);
    EXPECT_EQ(drained(), Names{"rim"});
    car.transform().setLocalPosition({1, 0, 0});
    EXPECT_EQ(drained(), (Names{"car", "volume"}));
    other.transform().setLocalPosition({1, 0, 0});
    EXPECT_EQ(drained(), Names{"rim"});

    // A tracker that goes while queued leaves the queue with it.
    other.transform().setLocalPosition({2, 0, 0});
    rim.untrackMoves(rimProbe);
    car.untrackMoves(carProbe);
    car.transform().setLocalPosition({2, 0, 0});
    EXPECT_EQ(drained(), Names{"volume"});
    other.transform().setLocalPosition({3, 0, 0});
    EXPECT_EQ(drained(), Names{});
}

} // namespace
