// Particle systems: playing, stopping, the simulated count of particles, and playing again when
// an effect object is shown again.

#include "engine/render/particle_system.h"
#include "tests/engine/render/render_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace engine;
using render_test::RenderFixture;
using testing_support::TempDir;

namespace {

// Runs a particle system for counted frames or seconds and compares the number, motion and look of
// its particles with values worked out by hand. The fixture fills in the settings while the object
// is inactive, so the play that activation starts already uses them; many tests then stop the
// system, change fields and play or emit again. Expected counts rest on frames of a sixtieth of a
// second. A parameterised subclass covers emission by distance, and the last test loads a system
// from a scene file and calls its operations by name.
class ParticleTest : public testing::Test {
protected:
    // 60 particles a second, each living half a second, in a cycle of a second.
    ParticleSystem& system(bool loop = true) {
        SceneObject& o = r.rt().createObject("Smoke");
        // Adding the component to an active object could start it with default settings, before
        // the lines below have run.
        o.setActive(false);
        auto& p = o.add<ParticleSystem>();
        p.emissionRate = 60.0f;
        p.startLifetime = 0.5f;
        p.duration = 1.0f;
        p.loop = loop;
        o.setActive(true);
        return p;
    }

    RenderFixture r;
};

TEST_F(ParticleTest, WhilePlayingTheCountRisesAtTheRateUntilTheFirstParticlesDie) {
    ParticleSystem& p = system();
    EXPECT_TRUE(p.isPlaying()) << "playOnCreate";
    EXPECT_EQ(p.plays(), 1);

    // A quarter of a second at 60 a second gives 15, and none has reached its half second yet.
    r.f.frames(15);
    EXPECT_EQ(p.particleCount(), 15);
    // Now at 1.25 seconds, past the end of the first cycle. Births and deaths balance at 60 x 0.5
    // = 30; the tolerance of one covers a particle right at the end of its life.
    r.f.frames(60);
    EXPECT_NEAR(p.particleCount(), 30, 1) << "rate x lifetime";
}

TEST_F(ParticleTest, StoppingEndsTheEmissionAndTheParticlesLiveOutTheirLifetime) {
    ParticleSystem& p = system();
    r.f.frames(30);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.stops(), 1);
    const int alive = p.particleCount();
    EXPECT_GT(alive, 0);

    // Those alive were born over the last half second, so a quarter second later about half
    // remain. Another 20 frames bring the time since the stop to 35 frames, more than the 30 a
    // particle lives.
    r.f.frames(15);
    EXPECT_GT(p.particleCount(), 0);
    EXPECT_LT(p.particleCount(), alive);
    r.f.frames(20);
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleTest, ASystemThatDoesNotLoopEmitsForItsDurationAndEndsWithItsLastParticle) {
    ParticleSystem& p = system(false);
    // Emission ends at 1.0, so the last particles live until about 1.5: some are left at 1.2
    // seconds and none at 1.7.
    r.f.advance(1.2);
    EXPECT_FALSE(p.isEmitting());
    EXPECT_TRUE(p.isPlaying()) << "its last particles still live";
    r.f.advance(0.5);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);

    p.play();
    EXPECT_TRUE(p.isEmitting());
    EXPECT_EQ(p.plays(), 2);
}

TEST_F(ParticleTest, ABurstComesAtTheStartOfEveryCycleAndPlayingAgainWhileEmittingDoesNotRestart) {
    ParticleSystem& p = system();
    p.stop();
    // Outlasts the half-second lifetime, so the counts below start from zero.
    r.f.advance(1.0);
    p.emissionRate = 0.0f;
    p.burst = 5;
    p.startLifetime = 2.0f;
    // The burst comes inside play() itself, before any frame. The second call, made while
    // emitting, adds no burst but is still counted: with the play on activation that makes three.
    p.play();
    EXPECT_EQ(p.particleCount(), 5);
    p.play();
    EXPECT_EQ(p.particleCount(), 5);
    EXPECT_EQ(p.plays(), 3);

    // Passes the one-second cycle once. The first five particles, which now live two seconds, are
    // still there beside the second burst.
    r.f.advance(1.1);
    EXPECT_EQ(p.particleCount(), 10);
}

TEST_F(ParticleTest, MaxParticlesCapsTheCount) {
    ParticleSystem& p = system();
    p.stop();
    p.clear();
    p.maxParticles = 7;
    p.play();
    // Twenty frames would emit 20 particles, and none is old enough to die, so the cap alone holds
    // the count at 7.
    r.f.frames(20);
    EXPECT_EQ(p.particleCount(), 7);
}

TEST_F(ParticleTest, ThePausedGameFreezesTheParticles) {
    ParticleSystem& p = system();
    r.f.frames(10);
    r.rt().clock().setTimeScale(0.0f);
    // At normal speed 100 frames would outlast every one of the ten particles; the unchanged count
    // shows that neither births nor deaths go on.
    r.f.frames(100);
    EXPECT_EQ(p.particleCount(), 10);
}

TEST_F(ParticleTest, HidingStopsAndClearsAndShowingAgainReplays) {
    ParticleSystem& p = system();
    r.f.frames(10);
    // Stopping and clearing happen within setActive, as no frame runs before the checks.
    p.object().setActive(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);

    p.object().setActive(true);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.plays(), 2);

    // The flag is consulted at each showing, not just the first.
    p.playOnCreate = false;
    p.object().setActive(false);
    p.object().setActive(true);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleTest, ASystemPlayedWhileItsComponentIsOffEmitsOnceItIsOn) {
    ParticleSystem& p = system();
    p.setEnabled(false);
    // With this off, switching the component on cannot be what starts the system; the play() call
    // below is.
    p.playOnCreate = false;
    p.play();
    r.f.frames(10);
    p.setEnabled(true);
    r.f.frames(10);
    EXPECT_EQ(p.particleCount(), 10) << "stepped from the frame it came on";
}

TEST_F(ParticleTest, CamerasCountTheSystemsWithParticlesOnTheLayersTheySee) {
    ParticleSystem& p = system();
    Camera& camera = r.camera();
    // One frame emits the first particle, without which the system would not be counted.
    r.f.frame();
    EXPECT_EQ(r.headless().draws()[0].particleSystems, 1);

    // Clears the bit of layer 0 and leaves the others set; -1 further down sets them all again.
    camera.cullingMask = ~1;
    r.f.frame();
    EXPECT_EQ(r.headless().draws()[0].particleSystems, 0);

    camera.cullingMask = -1;
    p.stop();
    p.clear();
    r.f.frame();
    EXPECT_EQ(r.headless().draws()[0].particleSystems, 0) << "no particles, nothing to draw";
}

TEST_F(ParticleTest, ASettingOutOfRangeIsLoggedNamingTheObjectAndFieldAndItDoesNotPlay) {
    ParticleSystem& p = system();
    p.stop();
    p.duration = 0.0f;
    p.play();

    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(r.f.logs().contains("on 'Smoke': duration: expected a time above 0 seconds"));
}

// Dust behind a car: emission by distance alone, the object driven along +Z at each speed for a
// second; particles live longer than that, so every one emitted is counted.
struct TravelCase {
    const char* name;
    float speed;
    // Speed times one second times 0.5 particles per unit travelled: 24 units give 12.
    int particles;
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// testing::Test base beside the fixture's.
class ParticleTravel : public ParticleTest, public testing::WithParamInterface<TravelCase> {};

TEST_P(ParticleTravel, EmissionByDistanceFollowsTheObjectsSpeed) {
    ParticleSystem& p = system();
    p.stop();
    p.emissionRate = 0.0f;
    p.emissionByDistance = 0.5f;
    p.startLifetime = 5.0f;
    p.play();
    for (int frame = 0; frame < 60; ++frame) {
        // Even at 24 units a second a frame covers 0.4 units, worth 0.2 of a particle, so the
        // system has to carry the fraction over from frame to frame.
        p.transform().translate({0.0f, 0.0f, GetParam().speed / 60.0f});
        r.f.frame();
    }
    EXPECT_NEAR(p.particleCount(), GetParam().particles, 1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ParticleTravel,
                         testing::Values(TravelCase{"Standing", 0.0f, 0},
                                         TravelCase{"Slow", 4.0f, 2},
                                         TravelCase{"Fast", 24.0f, 12}),
                         [](const testing::TestParamInfo<TravelCase>& info) {
                             return info.param.name;
                         });

TEST_F(ParticleTest, ParticlesFlyAlongTheForwardAxisFallByGravityAndSlowByDrag) {
    ParticleSystem& p = system();
    p.stop();
    p.clear();
    p.transform().setPosition({0.0f, 10.0f, 0.0f});
    p.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    // With no spread the direction is exactly the forward axis, so the velocity can be checked
    // closely.
    p.spread = 0.0f;
    p.startSpeed = 4.0f;
    p.startLifetime = 5.0f;
    p.gravity = 10.0f;
    p.emit(1);
    ASSERT_EQ(p.particleCount(), 1);
    // After half a second gravity has added 10 x 0.5 = 5 downwards and the particle has gone 4 x
    // 0.5 = 2 along x. It has fallen about 1.25, of which the last check asks for more than 1.
    r.f.advance(0.5);
    const ParticleSystem::Particle& fallen = p.particles()[0];
    EXPECT_NEAR(fallen.velocity.x, 4.0f, 1e-3f) << "along +X, the object's forward";
    EXPECT_NEAR(fallen.velocity.y, -5.0f, 0.1f);
    EXPECT_NEAR(fallen.position.x, 2.0f, 0.1f);
    EXPECT_LT(fallen.position.y, 10.0f - 1.0f);

    p.clear();
    p.gravity = 0.0f;
    p.drag = 2.0f;
    p.emit(1);
    r.f.advance(0.5);
    // Drag shrinks the speed exponentially: 2 x 0.5 gives a factor of exp(-1), so 4 becomes about
    // 1.47.
    EXPECT_NEAR(p.particles()[0].velocity.x, 4.0f * std::exp(-1.0f), 0.05f);
}

TEST_F(ParticleTest, WorldParticlesStayWhereTheyWereBornAndLocalOnesMoveWithTheObject) {
    ParticleSystem& p = system();
    p.stop();
    p.clear();
    p.startSpeed = 0.0f;
    p.startLifetime = 5.0f;
    for (const bool world : {true, false}) {
        SCOPED_TRACE(world ? "world" : "local");
        p.clear();
        // Set before the particle is emitted at the origin; the object then moves 5 along x, which
        // a local particle follows and a world one does not.
        p.worldSpace = world;
        p.transform().setPosition({0.0f, 0.0f, 0.0f});
        p.emit(1);
        p.transform().setPosition({5.0f, 0.0f, 0.0f});
        r.f.frame();
        EXPECT_NEAR(p.worldPosition(p.particles()[0]).x, world ? 0.0f : 5.0f, 1e-4f);
    }
}

TEST_F(ParticleTest, SizeAndColourGoFromTheirStartToTheirEndOverEachParticlesLife) {
    ParticleSystem& p = system();
    p.stop();
    p.clear();
    p.startLifetime = 1.0f;
    p.startSize = 2.0f;
    // A factor on startSize, not a size: the particle ends at 2 x 3 = 6.
    p.endSize = 3.0f;
    p.startColour = {1.0f, 1.0f, 0.0f, 1.0f};
    p.endColour = {1.0f, 0.0f, 0.0f, 0.0f};
    p.emit(1);
    const auto& particle = p.particles()[0];
    // sizeAt and colourAt take a time on the clock, not an age, so the checks add to the birth
    // time and need no frames.
    const double born = particle.born;
    EXPECT_FLOAT_EQ(p.sizeAt(particle, born), 2.0f);
    EXPECT_FLOAT_EQ(p.sizeAt(particle, born + 0.5), 4.0f) << "halfway to 3 times the start";
    EXPECT_FLOAT_EQ(p.sizeAt(particle, born + 1.0), 6.0f);
    const Colour half = p.colourAt(particle, born + 0.5);
    EXPECT_FLOAT_EQ(half.g, 0.5f);
    EXPECT_FLOAT_EQ(half.a, 0.5f);
}

TEST_F(ParticleTest, EmitAddsParticlesAtOnceWithoutPlayingAndTheyLiveOutTheirLives) {
    ParticleSystem& p = system();
    p.stop();
    r.f.advance(1.0);
    ASSERT_EQ(p.particleCount(), 0);
    p.maxParticles = 12;
    // Shortens each life by up to half, to between 0.25 and 0.5 seconds. At 0.2 seconds none can
    // have died, and at 0.55 none can be left.
    p.lifetimeRandom = 0.5f;
    p.emit(8);
    p.emit(8);
    EXPECT_EQ(p.particleCount(), 12) << "held to maxParticles";
    EXPECT_FALSE(p.isEmitting());
    r.f.advance(0.2);
    EXPECT_EQ(p.particleCount(), 12) << "none lives less than half its lifetime";
    r.f.advance(0.35);
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleTest, EachNewSettingOutOfRangeIsLoggedByName) {
    ParticleSystem& p = system();
    p.stop();
    const struct {
        void (*set)(ParticleSystem&);
        const char* line;
    } cases[] = {
        {[](ParticleSystem& s) { s.emissionByDistance = -1.0f; }, "emissionByDistance: expected"},
        {[](ParticleSystem& s) { s.lifetimeRandom = 1.0f; }, "lifetimeRandom: expected"},
        {[](ParticleSystem& s) { s.speedRandom = 2.0f; }, "speedRandom: expected"},
        {[](ParticleSystem& s) { s.spread = 200.0f; }, "spread: expected 0 to 180 degrees"},
        {[](ParticleSystem& s) { s.radius = -1.0f; }, "radius: expected 0 or more"},
        {[](ParticleSystem& s) { s.drag = -1.0f; }, "drag: expected 0 or more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Supplies the default values, so that each pass has just one setting out of range and the
        // previous one is undone.
        ParticleSystem fresh;
        p.emissionByDistance = fresh.emissionByDistance;
        p.lifetimeRandom = fresh.lifetimeRandom;
        p.speedRandom = fresh.speedRandom;
        p.spread = fresh.spread;
        p.radius = fresh.radius;
        p.drag = fresh.drag;
        c.set(p);
        // Cleared after the setting is changed, so the line found below comes from play().
        r.f.logs().clear();
        p.play();
        EXPECT_FALSE(p.isPlaying());
        EXPECT_TRUE(r.f.logs().contains(std::string("on 'Smoke': ") + c.line)) << c.line;
        // emit() refuses a bad setting too, and does not add particles around the check in play().
        p.emit(3);
        EXPECT_EQ(p.particleCount(), 0);
    }
}

TEST(ParticleScenes, SceneEventsPlayAndStopThemAndFilesSetTheirFields) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["Blast"]})");
    dir.write("scenes/Blast.json", R"({"objects": [
        {"id": "fx", "name": "Explosion", "components": [{"kind": "ParticleSystem",
            "playOnCreate": false, "loop": false, "duration": 0.5, "burst": 40,
            "startLifetime": 1.5, "maxParticles": 100, "startColour": "#ff8000"}]}
    ]})");
    RenderFixture r(dir.path());
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Blast"));
    auto& fx = *r.rt().findById("fx")->get<ParticleSystem>();
    EXPECT_FALSE(fx.isPlaying());

    // Looks the operation up by name on the component's kind instead of calling the method
    // directly. The burst of 40 fits under the file's maxParticles of 100 and arrives within the
    // call.
    r.rt().invoke(fx, *fx.kind()->operation("play"), {});
    EXPECT_EQ(fx.particleCount(), 40);
    r.rt().invoke(fx, *fx.kind()->operation("stop"), {});
    EXPECT_EQ(fx.stops(), 1);
    EXPECT_FLOAT_EQ(fx.startLifetime, 1.5f);
}

} // namespace
