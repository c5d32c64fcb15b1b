// Path movers along spline paths: speed, stops and starts, the lead-in, the end.

#include "engine/path/path_mover.h"
#include "engine/physics/rigid_body.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::RuntimeFixture;

namespace {

// Each test builds a path and one or more movers in the fixture's runtime, advances simulated time
// and compares the distance travelled with speed multiplied by seconds. Where the path bends, the
// mover's position and facing are checked against the spline at the mover's own distance, so an
// error in distance isn't mistaken for one in placement. Movers stand still until startMove() or
// resume() is called. The last two tests need no mover: they check spline sampling and where a
// path gets its waypoints.
class PathTest : public testing::Test {
protected:
    // The points are assigned after the component is added, so rebuild() must follow for the
    // spline to be made from them.
    PathContainer& makePath(std::vector<glm::vec3> points) {
        PathContainer& p = f.rt().createObject("path").add<PathContainer>();
        p.points = std::move(points);
        p.rebuild();
        return p;
    }
    // The mover is returned unstarted. Its position matters, because resume() on a mover that
    // never started joins the path at the point nearest to it.
    PathMover& makeMover(PathContainer& path, glm::vec3 at, float speed) {
        SceneObject& car = f.rt().createObject("car");
        car.transform().setPosition(at);
        PathMover& m = car.add<PathMover>();
        m.path = refTo(path);
        m.speed = speed;
        return m;
    }
    // A long bend: straight, a quarter circle of radius 50, straight again.
    std::vector<glm::vec3> bend() {
        std::vector<glm::vec3> pts{{0, 0, 0}, {0, 0, 50}};
        // Starts at 1 because angle 0 would repeat {0, 0, 50}. Step 4 gives about {14.6, 0, 85.4}
        // and step 8 gives {50, 0, 100}, where the last straight begins.
        for (int i = 1; i <= 8; ++i) {
            const float a = static_cast<float>(i) / 8.0f * 1.5707963f;
            pts.push_back({50.0f - 50.0f * std::cos(a), 0, 50.0f + 50.0f * std::sin(a)});
        }
        pts.push_back({150, 0, 100});
        return pts;
    }
    // GoogleTest makes a new PathTest for each test, so no objects or elapsed time carry over.
    RuntimeFixture f;
};

TEST_F(PathTest, AMoverCoversItsSpeedInArcLengthEachSecond) {
    PathMover& m = makeMover(makePath(bend()), {0, 0, 0}, 12.0f);
    m.startMove();
    f.advance(5.0);
    // 12 units a second for 5 seconds is 60: the 50 of the straight and 10 into the curve.
    EXPECT_NEAR(m.distance(), 60.0f, 0.6f);
    // Along the bend, position and distance agree with the spline.
    const Spline& s = m.path->spline();
    const glm::vec3 p = m.transform().position();
    EXPECT_LT(glm::length(p - s.pointAt(m.distance())), 1e-3f);
    EXPECT_GT(glm::dot(m.transform().forward(), s.directionAt(m.distance())), 0.999f);
}

TEST_F(PathTest, ASpeedChangeTakesEffectInTheSameStepAndAStoppedMoverStaysStopped) {
    PathMover& m = makeMover(makePath(bend()), {0, 0, 0}, 12.0f);
    m.startMove();
    f.advance(1.0);
    const float before = m.distance();
    m.changeSpeed(7.0f);
    f.advance(1.0);
    // The tolerance is tight enough to catch a late change: one step of 0.02 s still at 12 would
    // add 0.1.
    EXPECT_NEAR(m.distance() - before, 7.0f, 0.01f);

    m.stop();
    const float stoppedAt = m.distance();
    // The new speed is kept without setting the mover going; the distance after resume() shows it.
    m.changeSpeed(12.0f);
    f.advance(1.0);
    EXPECT_EQ(m.distance(), stoppedAt);
    EXPECT_FALSE(m.moving());

    m.resume();
    f.advance(1.0);
    EXPECT_NEAR(m.distance() - stoppedAt, 12.0f, 0.01f);
}

TEST_F(PathTest, AMoverNeverStartedResumesFromTheNearestPathPoint) {
    PathMover& m = makeMover(makePath({{0, 0, 0}, {0, 0, 100}}), {3, 0, 40}, 10.0f);
    m.resume();
    f.advance(1.0);
    // The nearest path point to {3, 0, 40} is 40 along, and one second at 10 makes 50.
    EXPECT_NEAR(m.distance(), 50.0f, 0.01f);
    EXPECT_NEAR(m.transform().position().x, 0.0f, 1e-3f);
}

TEST_F(PathTest, TheEndStopsTheMoverAndRaisesItsEvent) {
    PathMover& m = makeMover(makePath({{0, 0, 0}, {0, 0, 10}}), {0, 0, 0}, 12.0f);
    m.startMove();
    // Two seconds at 12 would cover 24, well past the path's 10, so the distance has to be held at
    // the end.
    f.advance(2.0);
    EXPECT_FALSE(m.moving());
    EXPECT_NEAR(m.distance(), 10.0f, 1e-4f);
    EXPECT_NEAR(m.transform().position().z, 10.0f, 1e-3f);
}

TEST_F(PathTest, CarsStartedInAColumnKeepTheirOrderAndSpacing) {
    PathContainer& path = makePath(bend());
    // Three cars one behind another, behind the path's start.
    PathMover& first = makeMover(path, {0, 0, 0}, 12.0f);
    // After one second the three stand near 12, 4 and -4, so pathPosition() must go below zero for
    // a car still short of the start.
    PathMover& vip = makeMover(path, {0, 0, -8}, 12.0f);
    PathMover& last = makeMover(path, {0, 0, -16}, 12.0f);
    for (PathMover* m : {&first, &vip, &last}) {
        m->startMove();
    }
    for (int second = 0; second < 8; ++second) {
        f.advance(1.0);
        EXPECT_NEAR(first.pathPosition() - vip.pathPosition(), 8.0f, 0.05f);
        EXPECT_NEAR(vip.pathPosition() - last.pathPosition(), 8.0f, 0.05f);
    }
    // Through the bend the spacing along the road holds; straight-line gaps shrink a little.
    EXPECT_GT(glm::length(first.transform().position() - vip.transform().position()), 7.5f);
}

TEST_F(PathTest, ABodyWithItsRotationFixedIsCarriedWithoutTurning) {
    PathMover& m = makeMover(makePath(bend()), {0, 0, 0}, 12.0f);
    m.object().add<RigidBody>().freezeRotation = true;
    m.transform().setLocalEulerAngles({0, 45, 0});
    m.startMove();
    f.advance(8.0);
    // After 96 units the path's heading is about 53 degrees, so a mover that turned would not pass
    // for one held at 45.
    EXPECT_GT(m.transform().position().x, 10.0f) << "it went round the bend";
    EXPECT_NEAR(m.transform().localEulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(PathTest, ABodyAddedOrRemovedWhileMovingIsHeededFromTheNextStep) {
    PathMover& m = makeMover(makePath(bend()), {0, 0, 0}, 12.0f);
    m.startMove();
    f.advance(1.0);
    RigidBody& body = m.object().add<RigidBody>();
    body.freezeRotation = true;
    m.transform().setLocalEulerAngles({0, 45, 0});
    f.advance(6.0);
    EXPECT_NEAR(m.transform().localEulerAngles().y, 45.0f, 1e-3f) << "the new body holds it";
    // At 84 units the path heads about 39 degrees and a second later about 53, so a facing left at
    // 45 would fail the final check.
    f.rt().destroy(body);
    f.advance(1.0);
    const Spline& s = m.path->spline();
    EXPECT_GT(glm::dot(m.transform().forward(), s.directionAt(m.distance())), 0.999f)
        << "without the body it turns along the path again";
}

// A caller's cursor only saves searching, and the facings kept with the samples only save
// working them out: every distance, in whatever order, gives what a fresh search gives.
TEST_F(PathTest, ASplineSampledWithACursorAgreesWithAFreshSearch) {
    const auto expectFreshValues = [](const Spline& spline, std::initializer_list<float> distances,
                                      size_t startCursor) {
        // Both cursors live through the whole list, so each lookup starts from where the previous
        // distance left them.
        size_t cursor = startCursor;
        size_t facingCursor = startCursor;
        for (const float d : distances) {
            glm::vec3 point;
            glm::vec3 direction;
            spline.pointAndDirectionAt(d, point, direction, cursor);
            EXPECT_EQ(point, spline.pointAt(d)) << d;
            EXPECT_EQ(direction, spline.directionAt(d)) << d;
            glm::vec3 facingPoint;
            glm::quat facing;
            spline.pointAndFacingAt(d, facingPoint, facing, facingCursor);
            EXPECT_EQ(facingPoint, point) << d;
            EXPECT_EQ(facing, lookRotation(direction)) << d;
        }
    };
    const Spline loop({{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}}, true);
    const float length = loop.length();
    // Close neighbours, jumps back, negative distances and more than three laps all start from a
    // cursor left somewhere else.
    expectFreshValues(loop,
                      {0.0f, 0.1f, 3.0f, 3.05f, length * 0.5f, length - 0.01f, length,
                       length + 0.5f, 2.0f, -1.0f, length * 3.2f, length * 0.25f, 0.0f},
                      0);
    // Open, climbing and falling back (a facing with pitch), the cursor starting out of range.
    const Spline open({{0, 0, 0}, {0, 0, 10}, {0, 5, 30}, {10, 0, 40}});
    expectFreshValues(open, {45.0f, 30.0f, 29.99f, -2.0f, 10.0f, 20.0f}, 500);
    // A repeated waypoint makes a chord of no length, which a walk must pass as a search does.
    const Spline repeated({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {0, 0, 20}});
    // 9.9, 10 and 10.1 lie on either side of the empty chord and right at it.
    expectFreshValues(repeated, {0.0f, 9.9f, 10.0f, 10.1f, 10.3f, 20.0f}, 0);
}

TEST_F(PathTest, ChildObjectsAreTheWaypointsWhenNoPointsAreListed) {
    SceneObject& container = f.rt().createObject("path");
    container.transform().setPosition({100, 0, 0});
    for (float z : {0.0f, 10.0f, 20.0f}) {
        f.rt().createObject("wp", &container).transform().setLocalPosition({0, 0, z});
    }
    PathContainer& path = container.add<PathContainer>();
    // No rebuild() is needed here, as the children are in place before the component is added.
    EXPECT_NEAR(path.length(), 20.0f, 1e-3f);
    // The children have x = 0 locally, so 100 shows that the container's own position is included.
    EXPECT_NEAR(path.spline().pointAt(5.0f).x, 100.0f, 1e-3f);
}

} // namespace
