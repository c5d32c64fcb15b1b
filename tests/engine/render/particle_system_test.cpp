// Particle systems: playing, stopping, the simulated count of particles, and playing again when
// an effect object is shown again.

#include "engine/render/particle_system.h"
#include "tests/engine/render/render_fixture.h"

#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;
using testing_support::TempDir;

namespace {

class ParticleTest : public testing::Test {
protected:
    // 60 particles a second, each living half a second, in a cycle of a second.
    ParticleSystem& system(bool loop = true) {
        SceneObject& o = r.rt().createObject("Smoke");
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

    r.f.frames(15);
    EXPECT_EQ(p.particleCount(), 15);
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

    r.f.frames(15);
    EXPECT_GT(p.particleCount(), 0);
    EXPECT_LT(p.particleCount(), alive);
    r.f.frames(20);
    EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(ParticleTest, ASystemThatDoesNotLoopEmitsForItsDurationAndEndsWithItsLastParticle) {
    ParticleSystem& p = system(false);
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
    r.f.advance(1.0);
    p.emissionRate = 0.0f;
    p.burst = 5;
    p.startLifetime = 2.0f;
    p.play();
    EXPECT_EQ(p.particleCount(), 5);
    p.play();
    EXPECT_EQ(p.particleCount(), 5);
    EXPECT_EQ(p.plays(), 3);

    r.f.advance(1.1);
    EXPECT_EQ(p.particleCount(), 10);
}

TEST_F(ParticleTest, MaxParticlesCapsTheCount) {
    ParticleSystem& p = system();
    p.stop();
    p.clear();
    p.maxParticles = 7;
    p.play();
    r.f.frames(20);
    EXPECT_EQ(p.particleCount(), 7);
}

TEST_F(ParticleTest, ThePausedGameFreezesTheParticles) {
    ParticleSystem& p = system();
    r.f.frames(10);
    r.rt().clock().setTimeScale(0.0f);
    r.f.frames(100);
    EXPECT_EQ(p.particleCount(), 10);
}

TEST_F(ParticleTest, HidingStopsAndClearsAndShowingAgainReplays) {
    ParticleSystem& p = system();
    r.f.frames(10);
    p.object().setActive(false);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 0);

    p.object().setActive(true);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.plays(), 2);

    p.playOnCreate = false;
    p.object().setActive(false);
    p.object().setActive(true);
    EXPECT_FALSE(p.isPlaying());
}

TEST_F(ParticleTest, ASystemPlayedWhileItsComponentIsOffEmitsOnceItIsOn) {
    ParticleSystem& p = system();
    p.setEnabled(false);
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
    r.f.frame();
    EXPECT_EQ(r.headless().draws()[0].particleSystems, 1);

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

    r.rt().invoke(fx, *fx.kind()->operation("play"), {});
    EXPECT_EQ(fx.particleCount(), 40);
    r.rt().invoke(fx, *fx.kind()->operation("stop"), {});
    EXPECT_EQ(fx.stops(), 1);
    EXPECT_FLOAT_EQ(fx.startLifetime, 1.5f);
}

} // namespace
