// The player's gun: its rate of fire, what a shot sees and damages, the magazine and its reload,
// pausing, and the tracers it draws.

#include "tests/game/combat/gun_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

using gun_test::GunFixture;
using gun_test::Target;

namespace {

// One step of the fixture's clock. Tests add or subtract a few of these to look just before and
// just after a time limit.
constexpr double kFrame = 1.0 / 60.0;

class GunTest : public testing::Test {
protected:
    GunFixture g;
};

TEST_F(GunTest, HeldFireShootsAtMostSevenTimesASecondAndOncePerFrame) {
    game::Player& gun = g.gun();
    gun.FireDown();
    int shots = 0;
    // Three seconds of held fire. 1/7 s is 8.57 frames, which rounds up to nine, so the shots fall
    // on frames 0, 9, 18 and so on up to 171: twenty in all.
    for (int frame = 0; frame < 180; ++frame) {
        const int before = gun.Bullets;
        g.f.frame();
        ASSERT_LE(before - gun.Bullets, 1) << "frame " << frame;
        shots += before - gun.Bullets;
    }
    // Every ninth frame at 60 frames a second: the shot after 1/7 s waits for the next frame.
    EXPECT_EQ(shots, 20);

    // Thirty frames are more than three shot intervals, so a gun that kept firing after the
    // release would fall below 80 bullets.
    gun.FireUp();
    g.f.frames(30);
    EXPECT_EQ(gun.Bullets, 80);
    EXPECT_FALSE(g.animFire());
}

TEST_F(GunTest, AMissFlashesSoundsAndUsesABulletButMakesNoTracer) {
    game::Player& gun = g.gun();
    // The gun's start runs in this frame and fills the text before any shot has changed the count.
    g.f.frame();
    EXPECT_EQ(g.bulletText(), "100") << "the text shows the first magazine at start";

    gun.FireDown();
    g.f.frame();

    EXPECT_TRUE(g.animFire());
    EXPECT_EQ(gun.MuzzleEffect->plays(), 1);
    ASSERT_NE(gun.GunSounds->playingClip(), nullptr);
    EXPECT_EQ(gun.GunSounds->playingClip()->name(), "GunShot");
    EXPECT_EQ(gun.Bullets, 99);
    EXPECT_EQ(g.bulletText(), "99");
    EXPECT_EQ(g.tracers(), 0);
}

// What the ray of a shot finds: the first solid collider on layer 0 or 3 within `distance`.
struct SightCase {
    const char* name;
    float distance;
    int layer;
    bool wallInFront;
    // Can differ from tracer: whatever solid thing the ray meets gets a tracer, but only a live
    // shootable loses health.
    bool damaged;
    bool tracer;
};

class GunSightTest : public testing::TestWithParam<SightCase> {
protected:
    GunFixture g;
};

TEST_P(GunSightTest, OnlyTheFirstColliderOnTheShotLayersWithinRangeIsHit) {
    const SightCase& c = GetParam();
    game::Player& gun = g.gun(100, 2.0f, 50.0f);
    Target& target = g.target(c.distance, 100.0f, c.layer);
    if (c.wallInFront) {
        // The wall stands halfway, at 5 for a target at 10, and carries no Target. The ray ends on
        // it, so the shot draws a tracer and the target behind keeps its 100 health.
        g.box("Wall", c.distance / 2.0f, 0);
    }
    gun.FireDown();
    g.f.frame();

    EXPECT_EQ(target.health, c.damaged ? 75.0f : 100.0f);
    EXPECT_EQ(g.tracers(), c.tracer ? 1 : 0);
    // A bullet is spent whatever the ray finds, even nothing.
    EXPECT_EQ(gun.Bullets, 99);
}

INSTANTIATE_TEST_SUITE_P(Cases, GunSightTest,
                         testing::Values(SightCase{"TargetLayer", 10.0f, 3, false, true, true},
                                         SightCase{"WorldLayer", 10.0f, 0, false, true, true},
                                         SightCase{"OtherLayer", 10.0f, 5, false, false, false},
                                         SightCase{"BeyondRange", 60.0f, 3, false, false, false},
                                         SightCase{"WallInFront", 10.0f, 3, true, false, true}),
                         [](const testing::TestParamInfo<SightCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores and needs each one to be
                             // unique.
                             return std::string(info.param.name);
                         });

// One hit of 25 on a live target.
struct HitCase {
    float health;
    float after;
    bool dies;
};

class GunDamageTest : public testing::TestWithParam<HitCase> {
protected:
    GunFixture g;
};

// Health is looked at before the hit: above zero it drops by 25, otherwise the target dies and its
// health stays as it was. So 10 becomes -15 without a death, and the next hit, finding -15, kills.
TEST_P(GunDamageTest, AHitLowersHealthAboveZeroAndKillsAtOrBelowZero) {
    const HitCase& c = GetParam();
    game::Player& gun = g.gun();
    Target& target = g.target(10.0f, c.health);
    // Calling Shoot directly skips the button and the rate limit, so one call is one shot and no
    // frame has to pass.
    gun.Shoot();

    EXPECT_EQ(target.health, c.after);
    EXPECT_EQ(target.deaths, c.dies ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GunDamageTest,
                         testing::Values(HitCase{100.0f, 75.0f, false},
                                         HitCase{10.0f, -15.0f, false}, HitCase{0.0f, 0.0f, true},
                                         HitCase{-15.0f, -15.0f, true}));

TEST_F(GunTest, TheFifthHitOfTwentyFiveDestroysATargetOfOneHundred) {
    game::Player& gun = g.gun();
    Target& target = g.target(10.0f, 100.0f);
    // Health goes 75, 50, 25, 0. The fourth hit still found 25, so it only lowers the number; the
    // fifth finds 0 and kills.
    for (int hit = 1; hit <= 4; ++hit) {
        gun.Shoot();
    }
    EXPECT_EQ(target.health, 0.0f);
    EXPECT_EQ(target.deaths, 0);
    gun.Shoot();
    EXPECT_EQ(target.deaths, 1);
}

TEST_F(GunTest, ADeadTargetIsNotDamagedButStillGetsATracer) {
    game::Player& gun = g.gun();
    Target& target = g.target(10.0f, 50.0f);
    // Set by hand instead of through Die, so that deaths stays 0 and would show a wrong kill.
    target.isAlive = false;
    gun.Shoot();

    EXPECT_EQ(target.health, 50.0f);
    EXPECT_EQ(target.deaths, 0);
    EXPECT_EQ(g.tracers(), 1);
}

TEST_F(GunTest, AHitOnAChildColliderDamagesTheTargetOfItsRigidBody) {
    game::Player& gun = g.gun();
    engine::SceneObject& car = g.rt().createObject("Car");
    car.transform().setPosition({0.0f, 0.0f, 10.0f});
    car.add<engine::RigidBody>();
    Target& target = car.add<Target>();
    // The collider and the shot layer are on the child, while the body and the Target are on the
    // parent. The hit has to be led from the collider to its rigid body's object to find whom to
    // damage.
    engine::SceneObject& hull = g.rt().createObject("Hull", &car);
    hull.setLayer(3);
    hull.add<engine::BoxCollider>();
    gun.Shoot();

    EXPECT_EQ(target.health, 75.0f);
}

TEST_F(GunTest, TheShotAfterTheLastBulletStartsAReloadThatEndsWithAFullMagazine) {
    game::Player& gun = g.gun(1, 2.0f);
    gun.FireDown();
    g.f.frame();
    EXPECT_EQ(gun.Bullets, 0);
    EXPECT_FALSE(gun.isReloading) << "the shot that uses the last bullet is a normal shot";

    // The next shot time: a reload instead of a shot.
    g.f.frames(9);
    EXPECT_TRUE(gun.isReloading);
    EXPECT_TRUE(gun.Anim->isTriggerSet("reload"));
    EXPECT_EQ(gun.MuzzleEffect->plays(), 1);
    g.f.frame();
    EXPECT_FALSE(g.animFire()) << "fire is held false while reloading";

    // Releasing the button does not stop the reload.
    gun.FireUp();
    // The reload of 2 s is 120 frames long. One frame has passed since it began and this adds 117,
    // so at 118 it is still running; the two frames after it complete the 120.
    g.f.advance(2.0 - 3 * kFrame);
    EXPECT_TRUE(gun.isReloading);
    g.f.frames(2);
    EXPECT_FALSE(gun.isReloading);
    // The refill goes to 100, not back to the single bullet this gun was given at first.
    EXPECT_EQ(gun.Bullets, 100);
    EXPECT_EQ(g.bulletText(), "100");

    // The shot time passed long ago: pressing again fires at once.
    gun.FireDown();
    g.f.frame();
    EXPECT_EQ(gun.Bullets, 99);
}

TEST_F(GunTest, AnEmptyFirstMagazineReloadsOnTheFirstPress) {
    game::Player& gun = g.gun(0, 1.0f);
    g.f.frame();
    gun.FireDown();
    g.f.frame();
    EXPECT_TRUE(gun.isReloading);
    EXPECT_EQ(gun.MuzzleEffect->plays(), 0);
    g.f.advance(1.0);
    EXPECT_EQ(gun.Bullets, 100);
}

// Pauses the game from its frame update when told to, as a dialog that opens does.
class Pauser : public engine::Component {
public:
    // While set, every update puts the time scale back to 0, so a test must clear it before it can
    // resume the game.
    bool pauseNow = false;
    void onUpdate() override {
        if (pauseNow) {
            runtime().clock().setTimeScale(0.0f);
        }
    }
};

TEST_F(GunTest, NothingFiresAndTheReloadStandsStillWhileTheGameIsPaused) {
    g.f.kinds.add<Pauser>("Pauser");
    Pauser& pauser = g.rt().createObject("Dialog").add<Pauser>();
    game::Player& gun = g.gun(1, 1.0f);
    gun.FireDown();
    g.f.frame();
    ASSERT_EQ(gun.Bullets, 0);

    // The next shot time comes in the frame that pauses the game.
    g.f.frames(8);
    pauser.pauseNow = true;
    g.f.frame();
    pauser.pauseNow = false;
    g.f.frames(60);
    EXPECT_FALSE(gun.isReloading) << "the attempt that fell due as the game paused waits";

    g.rt().clock().setTimeScale(1.0f);
    // The waiting attempt is made in the first running frame and, with the magazine empty, becomes
    // a reload.
    g.f.frame();
    ASSERT_TRUE(gun.isReloading);
    gun.FireUp();
    g.rt().clock().setTimeScale(0.0f);
    // Five seconds of paused frames are five times the reload time, so a reload that counted real
    // time would have ended here.
    g.f.advance(5.0);
    EXPECT_TRUE(gun.isReloading);
    EXPECT_EQ(gun.Bullets, 0);

    g.rt().clock().setTimeScale(1.0f);
    g.f.advance(1.0 + kFrame);
    EXPECT_FALSE(gun.isReloading);
    EXPECT_EQ(gun.Bullets, 100);
}

TEST_F(GunTest, AReloadCutShortByDeactivationStartsOverAndTheHeldButtonIsLetGo) {
    game::Player& gun = g.gun(0, 2.0f);
    gun.FireDown();
    g.f.frame();
    ASSERT_TRUE(gun.isReloading);
    g.f.advance(1.0);

    gun.object().setActive(false);
    EXPECT_FALSE(gun.isShooting) << "a hidden fire button never reports its release";
    // Time spent inactive does not count towards the reload, though it is longer than the whole 2
    // s.
    g.f.advance(5.0);
    gun.object().setActive(true);
    EXPECT_TRUE(gun.isReloading);

    // Two frames short of the full 2 s since reactivation. Had the second that ran before the
    // deactivation been kept, the reload would be over by now.
    g.f.advance(2.0 - 2 * kFrame);
    EXPECT_TRUE(gun.isReloading) << "the reload takes its whole time again";
    g.f.frames(2);
    EXPECT_FALSE(gun.isReloading);
    EXPECT_EQ(gun.Bullets, 100);
}

// Unlike deactivating the object, switching the component off and on leaves the reload routine
// running, and enabling must not start another beside it.
TEST_F(GunTest, DisablingOnlyTheComponentLetsARunningReloadFinishOnce) {
    game::Player& gun = g.gun(0, 1.0f);
    gun.Shoot();
    gun.setEnabled(false);
    gun.setEnabled(true);
    g.f.advance(1.0 + kFrame);
    EXPECT_FALSE(gun.isReloading);
    EXPECT_EQ(gun.Bullets, 100);
    EXPECT_EQ(g.rt().routines().count(), 0) << "no second reload was started";
}

TEST_F(GunTest, AGunMissingReferencesSaysWhichOnceAndDoesNotFire) {
    game::Player& gun = g.gun();
    // The references are checked when the gun becomes active, so it is switched off, stripped of
    // two of them and switched on again. A full second of held fire then adds no further line.
    gun.object().setActive(false);
    gun.Anim = nullptr;
    gun.BulletTrail = {};
    gun.object().setActive(true);
    gun.FireDown();
    g.f.advance(1.0);

    EXPECT_EQ(gun.Bullets, 100);
    EXPECT_EQ(g.f.logs().lines().size(), 1U);
    EXPECT_TRUE(
        g.f.logs().contains("Player on 'Gun': Anim, BulletTrail: not set; the gun does not fire"));
}

class GunTracerTest : public testing::Test {
protected:
    GunFixture g{1.0f};
};

TEST_F(GunTracerTest, ATracerReachesTheHitPointInOneTrailTimeAndGoesAfterTwo) {
    game::Player& gun = g.gun();
    g.target(10.0f, 1000.0f);
    gun.Shoot();
    auto tracers = g.rt().findAll<engine::TrailRenderer>();
    ASSERT_EQ(tracers.size(), 1U);
    engine::SceneObject& tracer = tracers[0]->object();
    // The tracer is destroyed during the test, after which the plain reference may not be used;
    // the handle can still be asked whether its object lives.
    const engine::Ref<engine::SceneObject> handle = tracer.ref();

    g.f.advance(0.5);
    // The front face of the unit box at 10 is at 9.5, so halfway is 4.75. The tolerance covers one
    // frame of flight, 9.5 / 60 or about 0.16.
    EXPECT_NEAR(tracer.transform().position().z, 4.75f, 0.2f) << "halfway to the front face";
    g.f.advance(0.5 + kFrame);
    EXPECT_NEAR(tracer.transform().position().z, 9.5f, 1e-4f);

    // This brings the time since the shot to two frames under 2 s, and the four frames after it
    // carry it past the end.
    g.f.advance(1.0 - 3 * kFrame);
    EXPECT_TRUE(handle.alive());
    g.f.frames(4);
    EXPECT_FALSE(handle.alive());
}

TEST_F(GunTracerTest, AtSevenShotsASecondAtMostFourteenTracersExist) {
    game::Player& gun = g.gun();
    // Ten seconds hold about 67 shots, too few to kill this target or to empty the magazine, so
    // the firing is never interrupted.
    g.target(10.0f, 1e9f);
    gun.FireDown();
    int most = 0;
    for (int frame = 0; frame < 600; ++frame) {
        g.f.frame();
        most = std::max(most, g.tracers());
    }
    // A tracer lives 120 frames and a new one comes every nine: 120 / 9 is 13.3, so 13 or 14 exist
    // at once.
    EXPECT_LE(most, 14);
    EXPECT_GE(most, 13) << "every hit draws a tracer that lives about two seconds";
}

TEST_F(GunTracerTest, TheGunsSpawnTrailFliesATracerForACallerBoundByName) {
    game::Player& gun = g.gun();
    engine::SceneObject& tracer =
        g.rt().instantiate(*gun.BulletTrail, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const engine::OperationDesc* op = gun.kind()->operation("SpawnTrail");
    ASSERT_NE(op, nullptr);
    // The arguments follow the order of SpawnTrail: the trail to fly, then the point it has to
    // reach, here off the gun's own line of fire.
    const engine::Value args[] = {tracer.get<engine::TrailRenderer>()->ref(),
                                  glm::vec3(0.0f, 4.0f, 0.0f)};
    g.rt().invoke(gun, *op, args);
    g.f.advance(1.0 + kFrame);
    EXPECT_NEAR(tracer.transform().position().y, 4.0f, 1e-4f);
    EXPECT_TRUE(g.f.logs().lines().empty());
}

TEST_F(GunTracerTest, ATracerInFlightGoesWithAGunThatIsDeactivated) {
    game::Player& gun = g.gun();
    g.target(10.0f, 1000.0f);
    gun.Shoot();
    g.f.frames(10);
    ASSERT_EQ(g.tracers(), 1);
    gun.object().setActive(false);
    g.f.frame();
    EXPECT_EQ(g.tracers(), 0);
    // A tracer left behind would make a sixth object.
    EXPECT_EQ(g.rt().objectCount(), 5U) << "the gun, its muzzle, trail point, text and target";
}

} // namespace
