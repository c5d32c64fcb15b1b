// Move tracking: what keeps a copy of a world place hears of every change to it, once a drain.

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/runtime_internal.h"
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
        f.rt().internal().drainMoved([&](std::span<MoveTracker* const> moved) {
            for (MoveTracker* t : moved) {
                names.insert(static_cast<Probe*>(t)->name);
            }
        });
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
    // A layer change counts as a move of the object.
    car.setLayer(3);
    EXPECT_EQ(drained(), (Names{"car", "volume", "rim"}));
    // Moves of an object and of one below it, in either order, report each tracker once.
    volume.transform().setLocalPosition({0, 0, 2});
    car.transform().setLocalPosition({3, 0, 0});
    wheel.transform().rotate({-1, 0, 0}, 50.0f);
    EXPECT_EQ(drained(), (Names{"car", "volume", "rim"}));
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

// Moves and goes in the same frame, after the physics step has drained the queue.
struct MovesThenGoes : Component {
    void onUpdate() override {
        transform().setLocalPosition(transform().localPosition() + glm::vec3(1, 0, 0));
        runtime().destroy(object());
    }
};

TEST(MovedObjects, AnObjectThatGoesWhileQueuedLeavesTheQueue) {
    RuntimeFixture f;
    SceneObject& car = f.rt().createObject("car");
    car.add<BoxCollider>();
    car.add<MovesThenGoes>();
    SceneObject& stays = f.rt().createObject("stays");
    stays.add<BoxCollider>();
    stays.transform().setLocalPosition({0, 0, 10});
    // The next steps drain the queue the car was left in; a stale entry would be read there.
    f.frames(10);
    PhysicsWorld& world = f.rt().model<PhysicsWorld>();
    const auto hit = world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->object(), &stays);
    EXPECT_FALSE(world.raycast({1, 0, -5}, {0, 0, 1}, 9.0f).has_value());
}

} // namespace
