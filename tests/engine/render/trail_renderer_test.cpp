// Trails: the points laid down behind a moving object, and how they age away.

#include "engine/render/trail_renderer.h"
#include "tests/engine/render/render_fixture.h"

#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;

namespace {

// Moves its object along +X at a fixed speed, in the frame update.
class Runner : public Component {
public:
    // At 60 frames a second this is 0.1 a frame, twice the fixture's minimum distance.
    float speed = 6.0f;
    void onUpdate() override {
        // Scaled by the clock's delta, so a time scale of 0 also holds the object still.
        transform().translate({speed * runtime().clock().deltaTime(), 0.0f, 0.0f});
    }
};

class TrailTest : public testing::Test {
protected:
    TrailTest() {
        SceneObject& o = r.rt().createObject("Tracer");
        runner = &o.add<Runner>();
        trail = &o.add<TrailRenderer>();
        trail->time = 0.5f;
        // Half a frame's move, so every frame lays a point.
        trail->minVertexDistance = 0.05f;
    }

    RenderFixture r;
    // Both point to components on the Tracer object in r's runtime, so they are good only while
    // that object lives.
    Runner* runner;
    TrailRenderer* trail;
};

TEST_F(TrailTest, PointsOlderThanTheTrailTimeAreDropped) {
    // One second is twice the trail time, so old points have already been dropped.
    r.f.frames(60);
    const double now = r.rt().clock().time();
    ASSERT_FALSE(trail->points().empty());
    const double oldest = trail->points().front().time;
    EXPECT_LE(now - oldest, 0.5);
    EXPECT_GT(now - oldest, 0.5 - 2.0 / 60.0) << "nothing younger is dropped";
    // One point a frame for 0.5 s is 30, give or take the one at the limit.
    EXPECT_NEAR(static_cast<double>(trail->points().size()), 0.5 * 60.0, 1.0);
    EXPECT_FLOAT_EQ(trail->points().back().position.x, trail->transform().position().x);
    for (size_t i = 1; i < trail->points().size(); ++i) {
        EXPECT_GT(trail->points()[i].position.x, trail->points()[i - 1].position.x);
    }

    runner->speed = 0.0f;
    // Just over the trail time of 0.5 s, so even the last point laid has expired.
    r.f.advance(0.6);
    EXPECT_TRUE(trail->points().empty()) << "standing still lays nothing; the rest aged away";
}

TEST_F(TrailTest, MovesShorterThanTheMinimumDistanceLayNoPoint) {
    runner->speed = 3.0f; // 0.05 a frame: a point every third frame
    trail->minVertexDistance = 0.12f;
    r.f.frames(21);
    // Three moves of 0.05 make 0.15, the first total past 0.12, so 21 frames lay 21 / 3 = 7
    // points.
    EXPECT_EQ(trail->points().size(), 7U);
}

TEST_F(TrailTest, WhileNotEmittingNoPointsAreLaidAndThoseLaidAgeAway) {
    r.f.frames(10);
    trail->emitting = false;
    const size_t laid = trail->points().size();
    // The oldest point is now about 0.25 s old, half the trail time, so none may go yet.
    r.f.frames(5);
    EXPECT_EQ(trail->points().size(), laid);
    r.f.advance(0.5);
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(TrailTest, ThePausedGameKeepsTheTrail) {
    r.f.frames(10);
    const size_t laid = trail->points().size();
    r.rt().clock().setTimeScale(0.0f);
    // Four times the trail time, but the points age by the scaled clock, which stands still.
    r.f.advance(2.0);
    EXPECT_EQ(trail->points().size(), laid);
}

TEST_F(TrailTest, ShowingTheObjectAgainStartsAFreshTrailAndCamerasCountIt) {
    Camera& camera = r.camera();
    r.f.frames(10);
    EXPECT_EQ(r.headless().draws()[0].trails, 1);

    trail->object().setActive(false);
    trail->object().setActive(true);
    // Read before another frame runs, so the hiding and showing must themselves have emptied the
    // trail.
    EXPECT_TRUE(trail->points().empty());

    // No layer bit is set, so the camera sees nothing, although the object is moving again.
    camera.cullingMask = 0;
    r.f.frame();
    EXPECT_EQ(r.headless().draws()[0].trails, 0);
}

} // namespace
