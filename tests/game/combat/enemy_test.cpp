// Enemy cars and helicopters from the shipped templates, on a small level: a VIP car that the
// tests move by hand, an enemy car beside its own road, a hovering helicopter whose nose gun
// points down at the VIP's road, a gun aimed at each, and an object tagged "Destination". The
// gameplay controller publishes itself but is left disabled, so its `selectedLevel` is the one
// the test sets.

#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/terrain.h"
#include "engine/store/settings_store.h"
#include "game/combat/CameraShake.h"
#include "game/combat/Enemy.h"
#include "game/combat/Helicopter.h"
#include "game/combat/Player.h"
#include "game/combat/VIP.h"
#include "game/kinds.h"
#include "game/level/GameplayScript_Handler.h"
#include "tests/support/runtime_fixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace engine;
using game::Enemy;
using game::Helicopter;

namespace {

// Drives enemy cars and helicopters through their whole life by moving the VIP in and out of their
// detection volumes and stepping frames. The fixture registers the kinds and attaches the settings
// store before it loads the scene, and the tests then reach objects by scene id. Shots are read
// from muzzle effect plays, hits from the VIP's health, and removal from the wreck's active flag.
// Tests that change flags, the level or a copied car do so before the frame in which the change
// matters. Time is measured in frames of 1/60 s, so most waits stop just short of or just past a
// due time.
constexpr double kFrame = 1.0 / 60.0;

class EnemyTest : public testing::Test {
protected:
    EnemyTest() : f(CONVOY_ASSETS) {
        game::registerGameKinds(f.kinds);
        store = SettingsStore::inMemory(f.rt().log());
        f.rt().setStore(store.get());
        const bool loaded = f.rt().model<engine::SceneFileLoader>().loadFileNow(
            CONVOY_SOURCE_DIR "/tests/game/combat/enemy_scene.json");
        EXPECT_TRUE(loaded) << logText();
    }

    // Throws on an unknown id, so a mistyped id is reported by name instead of ending in a null
    // dereference.
    SceneObject& obj(const std::string& id) {
        SceneObject* o = f.rt().findById(id);
        if (o == nullptr) {
            throw std::runtime_error("no object " + id);
        }
        return *o;
    }
    // The object must carry a T; only the id is checked here.
    template <class T> T& on(const std::string& id) { return *obj(id).get<T>(); }
    Enemy& car() { return on<Enemy>("car1"); }
    Helicopter& heli() { return on<Helicopter>("heli1"); }
    game::VIP& vip() { return on<game::VIP>("vipCar"); }
    game::GameplayScript_Handler& controller() {
        return on<game::GameplayScript_Handler>("controller");
    }
    PathMover& carMover() { return on<PathMover>("car1"); }

    // The VIP's car abreast of the enemy car (inside its detection volume), or far behind it.
    void vipBesideCar() { placeVip(obj("car1").transform().position().z); }
    // Measured from where the car is now, since it may have driven on, so the VIP ends up 150
    // behind it wherever it is.
    void vipAway() { placeVip(obj("car1").transform().position().z - 150.0f); }
    // Under the helicopter's nose, inside its detection volume.
    void vipUnderHeli() { placeVip(140.0f); }
    // Places the VIP directly, always at x 0; only the distance along its road changes.
    void placeVip(float z) { obj("vipCar").transform().setPosition({0.0f, 0.0f, z}); }
    // Two frames, so that a physics step (0.02 s) sees what was moved.
    void sense() { f.frames(2); }

    // The number of plays only grows, so tests compare it with an earlier reading once the first
    // shot has gone.
    int carShots() { return car().MuzzleEffect->plays(); }
    int heliShots() { return heli().MuzzleEffect->plays(); }
    // Counts the trail renderers present in the scene now, not the shots fired so far.
    int tracers() { return static_cast<int>(f.rt().findAll<TrailRenderer>().size()); }
    // One wheel stands for all four; a rotation that differs from an earlier reading means the
    // wheels are turning.
    glm::quat wheelTurn() { return obj("car1/wheelFL").transform().localRotation(); }
    // Gathers the log for failure messages, so a failed check shows what the game reported.
    std::string logText() {
        std::string text;
        for (const auto& line : f.logs().lines()) {
            text += line.text + "\n";
        }
        return text;
    }

    testing_support::RuntimeFixture f;
    std::unique_ptr<SettingsStore> store;
};

// [SECTION] Enemy cars

TEST_F(EnemyTest, ACarWaitsEngagesTrailsAndEngagesAgainAsTheVipComesAndGoes) {
    // Half a second with the VIP out of range; a car that started or fired on its own would show
    // it here.
    f.frames(30);
    const glm::quat parked = wheelTurn();
    EXPECT_FALSE(car().canMove);
    EXPECT_FALSE(carMover().moving());
    EXPECT_EQ(carShots(), 0);
    EXPECT_EQ(wheelTurn(), parked);
    EXPECT_FALSE(obj("car1/navigation").activeSelf());

    // Engaging: the first shot goes in the frame of detection.
    vipBesideCar();
    sense();
    EXPECT_TRUE(car().isDetected);
    EXPECT_TRUE(car().canMove);
    EXPECT_FALSE(car().isMoving) << "the pending start is used";
    EXPECT_TRUE(carMover().moving());
    EXPECT_FLOAT_EQ(carMover().speed, 11.0f);
    EXPECT_EQ(carShots(), 1);
    // A hit by a car costs the VIP 2 of its 100 health.
    EXPECT_FLOAT_EQ(vip().health, 98.0f);
    EXPECT_EQ(tracers(), 1);
    EXPECT_TRUE(obj("car1/navigation").activeSelf());
    EXPECT_NE(wheelTurn(), parked);
    EXPECT_EQ(car().Explosion_Sound->playingClip()->name(), "GunShot");

    // The car sets off from where it stands on its road, and its gunman turns level to the VIP.
    f.frames(30);
    // The window from 40 to 47 allows only a short drive in these frames; a car that jumped to
    // another part of its road would fall outside it.
    const glm::vec3 at = obj("car1").transform().position();
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_GT(at.z, 40.0f);
    EXPECT_LT(at.z, 47.0f);
    vipBesideCar();
    sense();
    const glm::vec3 facing = obj("car1/gunman").transform().forward();
    // forward() has length 1, so x below -0.95 means the gunman faces within about 18 degrees of
    // straight across to the VIP's road.
    EXPECT_LT(facing.x, -0.95f) << "toward the road at x 0";

    // Trailing: still driving, no more shots, faster.
    vipAway();
    sense();
    // Read after the VIP has left, so a shot fired just before that is not mistaken for one fired
    // while trailing.
    const int engaged = carShots();
    const glm::quat turning = wheelTurn();
    // Two seconds would hold several shots at the engaged rate, so an unchanged count shows that
    // firing has stopped.
    f.advance(2.0);
    EXPECT_FALSE(car().isDetected);
    EXPECT_TRUE(car().canMove);
    EXPECT_TRUE(carMover().moving());
    EXPECT_FLOAT_EQ(carMover().speed, 12.0f);
    EXPECT_EQ(carShots(), engaged);
    EXPECT_NE(wheelTurn(), turning);

    // Engaging again.
    vipBesideCar();
    sense();
    EXPECT_TRUE(car().isDetected);
    EXPECT_FLOAT_EQ(carMover().speed, 11.0f);
    // Coming back into range fires at once, as the first detection did.
    EXPECT_EQ(carShots(), engaged + 1);
    EXPECT_TRUE(f.logs().lines().empty()) << logText();
}

// The gunman turns about the vertical alone, toward the target's place at the car's own height:
// a target high above or far below the car turns it no other way than one level with the car.
TEST_F(EnemyTest, TheGunmanAimsLevelWhereverTheTargetIsAboveOrBelow) {
    f.frames(30);
    vipBesideCar();
    sense();
    ASSERT_TRUE(car().isDetected);
    // Parked, so that only the target moves between the aims compared.
    car().StopCar();
    SceneObject& mark = f.rt().createObject("Mark");
    car().target = mark.ref();
    const glm::vec3 carAt = obj("car1").transform().position();
    const auto facingWithTargetAt = [&](float height) {
        mark.transform().setPosition({carAt.x - 12.0f, carAt.y + height, carAt.z + 5.0f});
        f.frame();
        return obj("car1/gunman").transform().forward();
    };

    const glm::vec3 level = facingWithTargetAt(0.0f);
    EXPECT_LT(level.x, -0.8f) << "toward the target";
    EXPECT_GT(level.z, 0.3f) << "toward the target";
    for (const float height : {40.0f, -40.0f}) {
        const glm::vec3 facing = facingWithTargetAt(height);
        EXPECT_NEAR(facing.x, level.x, 1e-4f) << "target at " << height;
        EXPECT_NEAR(facing.y, level.y, 1e-4f) << "target at " << height;
        EXPECT_NEAR(facing.z, level.z, 1e-4f) << "target at " << height;
    }
}

TEST_F(EnemyTest, ACarFiresEveryThirdOfASecondWhileTheVipIsInside) {
    f.frame();
    vipBesideCar();
    sense();
    // Starts at 1 for the shot already fired on detection inside sense().
    int shots = 1;
    int sinceLast = 0;
    for (int frame = 0; frame < 120; ++frame) {
        // The car drives on, so the VIP is put beside it again before each frame; otherwise it
        // would drop out of the volume and the firing would stop.
        vipBesideCar();
        const int before = carShots();
        f.frame();
        ++sinceLast;
        if (carShots() > before) {
            ASSERT_EQ(carShots() - before, 1);
            // The gap must be at least 20 frames; the small slack covers rounding in 20 * kFrame.
            ASSERT_GE(sinceLast * kFrame, 1.0 / 3.0 - 1e-6) << "frame " << frame;
            ++shots;
            sinceLast = 0;
        }
    }
    // Each shot is due 1/3 s after the frame of the last one, which at 60 frames a second is the
    // 21st frame after it (the due time rounds up as a float): six in two seconds.
    EXPECT_EQ(shots, 6);
    // Six shots at 2 each leave 88, so every shot counted was also a hit.
    EXPECT_FLOAT_EQ(vip().health, 100.0f - 2.0f * static_cast<float>(shots));
}

// What a car's shot does, depending on what its ray meets first.
struct ShotCase {
    const char* name;
    enum { TheVipCar, AWallInFront, ATaggedObjectWithoutVip } meets;
    bool damages;
};

class EnemyShots : public EnemyTest, public testing::WithParamInterface<ShotCase> {};

TEST_P(EnemyShots, OnlyARayWhoseHitObjectCarriesTheVipDoesDamage) {
    const ShotCase& c = GetParam();
    f.frame();
    if (c.meets == ShotCase::AWallInFront) {
        SceneObject& wall = f.rt().createObject("Wall");
        // Halfway between the VIP's road at x 0 and the car at x 10, and long enough along z to
        // cover the line of fire.
        wall.transform().setPosition({5.0f, 1.0f, 40.0f});
        wall.add<BoxCollider>().size = {1.0f, 6.0f, 10.0f};
    }
    if (c.meets == ShotCase::ATaggedObjectWithoutVip) {
        // Tagged like the VIP's car and seen by the volume, but no VIP on the object hit.
        SceneObject& decoy = f.rt().createObject("Decoy");
        decoy.setTag("VIP");
        decoy.transform().setPosition({0.0f, 0.0f, 40.0f});
        decoy.add<RigidBody>();
        auto& hull = decoy.add<BoxCollider>();
        hull.center = {0.0f, 1.0f, 0.0f};
        hull.size = {2.0f, 2.0f, 4.0f};
        // The car now aims at the decoy. The VIP's car is not brought near in this case, so its
        // health can only change if damage is dealt without a hit on it.
        car().target = decoy.ref();
    } else {
        vipBesideCar();
    }
    sense();

    EXPECT_EQ(carShots(), 1);
    EXPECT_EQ(tracers(), 1) << "every shot that hits something draws a tracer";
    // The shot and its tracer are the same in all three cases; only what the ray met decides the
    // damage.
    EXPECT_FLOAT_EQ(vip().health, c.damages ? 98.0f : 100.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyShots,
    testing::Values(ShotCase{"TheVipCar", ShotCase::TheVipCar, true},
                    ShotCase{"AWallInFront", ShotCase::AWallInFront, false},
                    ShotCase{"ATaggedObjectWithoutVip", ShotCase::ATaggedObjectWithoutVip, false}),
    [](const testing::TestParamInfo<ShotCase>& info) { return info.param.name; });

// Scene flags of a car that change how detection sets it going.
struct FlagCase {
    const char* name;
    // The first two flags are set on the car; the last two are the results expected after
    // detection.
    bool isMoving;
    bool isDriveable;
    bool drives;
    bool spinsWheels;
};

class EnemyFlags : public EnemyTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(EnemyFlags, DetectionStartsTheMoverOnlyForAPendingStartOfADriveableCar) {
    const FlagCase& c = GetParam();
    // Set before the first frame, so detection finds the flags of this case and not those of the
    // scene.
    car().isMoving = c.isMoving;
    car().isDriveable = c.isDriveable;
    f.frame();
    const glm::quat parked = wheelTurn();
    vipBesideCar();
    // Ten frames are 1/6 s, half the time between shots, so exactly one shot is due however the
    // car behaves.
    f.frames(10);

    EXPECT_EQ(carMover().moving(), c.drives);
    // Checked apart from the mover, because a driveable car without a pending start spins its
    // wheels while it stands still.
    EXPECT_EQ(wheelTurn() != parked, c.spinsWheels);
    EXPECT_EQ(carShots(), 1) << "a car near the VIP fires whether or not it drives";
    // Detection sets the speed even for a car that does not drive.
    EXPECT_FLOAT_EQ(carMover().speed, 11.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyFlags,
                         testing::Values(FlagCase{"PendingStart", true, true, true, true},
                                         FlagCase{"NoPendingStart", false, true, false, true},
                                         FlagCase{"NotDriveable", true, false, false, false}),
                         [](const testing::TestParamInfo<FlagCase>& info) {
                             return info.param.name;
                         });

TEST_F(EnemyTest, DestructionStopsExplodesAndSilencesTheCarAndASecondOneRepeatsIt) {
    f.frame();
    vipBesideCar();
    f.frames(5);
    ASSERT_TRUE(carMover().moving());
    // Taken just before Die(), so that the one routine added is the delayed removal.
    const int routinesBefore = f.rt().routines().count();

    car().Die();
    EXPECT_TRUE(game::CameraShake::shaketrue(f.rt()));
    EXPECT_FALSE(car().isAlive);
    EXPECT_FALSE(car().canMove);
    EXPECT_FALSE(car().isDriveable);
    EXPECT_FALSE(carMover().moving());
    EXPECT_TRUE(obj("car1/explosion").activeSelf());
    EXPECT_TRUE(obj("car1/fire").activeSelf());
    EXPECT_TRUE(car().anim_Terriost->enabled());
    EXPECT_TRUE(car().anim->getBool("destroy"));
    EXPECT_EQ(car().Explosion_Sound->playingClip()->name(), "Explosion");
    for (const char* wheel : {"car1/wheelFL", "car1/wheelFR", "car1/wheelRL", "car1/wheelRR"}) {
        EXPECT_FALSE(obj(wheel).activeSelf()) << wheel;
    }
    EXPECT_FALSE(obj("car1/navigation").activeSelf());
    EXPECT_EQ(f.rt().routines().count(), routinesBefore + 1);

    // Destroyed: no shots while the VIP stays beside it, no more damage.
    const int shots = carShots();
    // Long enough for about three shots at the normal rate, so the unchanged count shows that the
    // wreck has stopped firing.
    f.advance(1.0);
    EXPECT_EQ(carShots(), shots);
    // The car was never hit, so its health is still 100, and damage to a wreck must leave it
    // there.
    car().TakeDamage(50.0f);
    EXPECT_FLOAT_EQ(car().health, 100.0f);

    // A second destruction plays it all again and starts a second removal; the first removal,
    // 10.5 s after the first one, still takes the car away.
    obj("car1/explosion").setActive(false);
    const int routinesBetween = f.rt().routines().count();
    car().Die();
    EXPECT_TRUE(obj("car1/explosion").activeSelf());
    // The explosion sound starts again now; the first start lies a full second back and would fail
    // this check.
    EXPECT_NEAR(car().Explosion_Sound->startedAt(), f.rt().clock().realTime(), 1e-9);
    EXPECT_EQ(f.rt().routines().count(), routinesBetween + 1);
    // Counts from the first destruction: 1 s has already passed, and the wait ends two frames
    // before 10.5 s. The second removal would only be due at 11.5 s, so a car gone three frames
    // later was taken away by the first.
    f.advance(10.5 - 1.0 - 2 * kFrame);
    EXPECT_TRUE(obj("car1").activeSelf());
    f.frames(3);
    EXPECT_FALSE(obj("car1").activeSelf());
    EXPECT_TRUE(f.logs().lines().empty()) << logText();
}

TEST_F(EnemyTest, ACarOrHelicopterTouchingTheDestinationIsDestroyed) {
    f.frame();
    // Both are put on the destination directly, and no shot is fired at either, so the contact
    // alone destroys them.
    obj("car1").transform().setPosition({10.0f, 0.0f, 200.0f});
    obj("heli1").transform().setPosition({10.0f, 0.0f, 200.0f});
    sense();

    EXPECT_FALSE(car().isAlive);
    EXPECT_TRUE(obj("car1/explosion").activeSelf());
    EXPECT_TRUE(obj("car1/fire").activeSelf());
    EXPECT_FALSE(heli().isAlive);
    EXPECT_TRUE(obj("heli1/explosion").activeSelf());
}

// The car's effects from the shipped templates: dust while it drives, then the explosion's
// fireball, smoke and debris, which burn out, and the wreck's flames and smoke, which last until
// the wreck is removed.
TEST_F(EnemyTest, ACarRaisesDustWhileItDrivesThenExplodesAndItsWreckBurnsUntilItIsRemoved) {
    const auto particles = [this](const std::string& id) {
        return on<ParticleSystem>(id).particleCount();
    };
    f.frames(30);
    EXPECT_EQ(particles("car1/dust"), 0) << "a parked car raises none";
    vipBesideCar();
    sense();
    f.advance(0.5);
    EXPECT_GT(particles("car1/dust"), 0);

    car().Die();
    f.advance(0.2);
    for (const char* id : {"car1/explosion", "car1/explosion/smoke", "car1/explosion/debris",
                           "car1/fire/flames", "car1/fire/smoke"}) {
        EXPECT_GT(particles(id), 0) << id;
    }
    f.advance(5.0);
    for (const char* id : {"car1/explosion", "car1/explosion/smoke", "car1/explosion/debris"}) {
        EXPECT_EQ(particles(id), 0) << id;
        EXPECT_FALSE(on<ParticleSystem>(id).isPlaying()) << id;
    }
    EXPECT_EQ(particles("car1/dust"), 0) << "the wreck stands still";
    EXPECT_GT(particles("car1/fire/flames"), 0);
    EXPECT_GT(particles("car1/fire/smoke"), 0) << "the wreck still smokes";

    f.advance(10.5 - 5.2);
    EXPECT_FALSE(obj("car1").activeSelf());
    EXPECT_EQ(particles("car1/fire/smoke"), 0) << "gone with the wreck";
    EXPECT_TRUE(f.logs().lines().empty()) << logText();
}

TEST_F(EnemyTest, TheGunsSparksFlyFromWhereItsShotLandsAndAMissMakesNone) {
    f.frame();
    auto& gun = on<game::Player>("carGun");
    ParticleSystem& sparks = *gun.HitEffect;
    gun.Shoot();
    EXPECT_EQ(sparks.particleCount(), sparks.burst);
    const glm::vec3 landed = sparks.transform().position();
    EXPECT_LT(glm::distance(landed, obj("car1").transform().position()), 3.0f);
    EXPECT_LT(glm::dot(sparks.transform().forward(), gun.GunEndPoint->transform().forward()), 0.0f)
        << "they face back out of the car";

    f.advance(1.0);
    ASSERT_EQ(sparks.particleCount(), 0);
    obj("carGun").transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    gun.Shoot();
    EXPECT_EQ(sparks.particleCount(), 0);
}

// [SECTION] Removal

struct RemovalCase {
    const char* name;
    bool helicopter;
    // Copied to the controller's selectedLevel, which decides how long a wreck stays.
    int level;
    // Seconds of game time from Die() to deactivation: 3.5 for a car on level 0, 10.5 in the other
    // cases.
    double delay;
};

class EnemyRemoval : public EnemyTest, public testing::WithParamInterface<RemovalCase> {};

TEST_P(EnemyRemoval, TheWreckIsDeactivatedAfterTheDelayOfTheLevelPlayed) {
    const RemovalCase& c = GetParam();
    controller().selectedLevel = c.level;
    f.frame();
    SceneObject& wreck = obj(c.helicopter ? "heli1" : "car1");
    if (c.helicopter) {
        heli().Die();
    } else {
        car().Die();
    }
    // Stops two frames early and then runs three, so the removal must fall within that narrow
    // span; a delay wrong by a tenth of a second fails one of the two checks.
    f.advance(c.delay - 2 * kFrame);
    EXPECT_TRUE(wreck.activeSelf());
    f.frames(3);
    EXPECT_FALSE(wreck.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyRemoval,
                         testing::Values(RemovalCase{"CarOnThePracticeLevel", false, 0, 3.5},
                                         RemovalCase{"CarOnLevel1", false, 1, 10.5},
                                         RemovalCase{"CarOnLevel4", false, 4, 10.5},
                                         RemovalCase{"HelicopterOnThePracticeLevel", true, 0, 10.5},
                                         RemovalCase{"HelicopterOnLevel1", true, 1, 10.5}),
                         [](const testing::TestParamInfo<RemovalCase>& info) {
                             return info.param.name;
                         });

TEST_F(EnemyTest, AWreckWithoutALiveControllerSaysSoAndStays) {
    // The removal needs the controller for the level, so without it the delay cannot be chosen.
    f.rt().destroy(obj("controller"));
    f.frame();
    car().Die();
    // Longer than the longest delay of 10.5 s, so a removal that went ahead anyway would have
    // happened by now.
    f.advance(11.0);

    EXPECT_FALSE(car().isAlive);
    EXPECT_TRUE(obj("car1").activeSelf());
    EXPECT_EQ(f.logs().count("no live GameplayScript_Handler"), 1) << logText();
}

// [SECTION] Helicopters

// The helicopter's nose gun as posed: down at the VIP's road, or turned away from it.
struct HeliAimCase {
    const char* name;
    // Yaw of the gun in degrees: 0 leaves it toward the VIP's road, 180 turns it the other way.
    float gunYaw;
    bool damages;
};

class HelicopterAim : public EnemyTest, public testing::WithParamInterface<HeliAimCase> {};

TEST_P(HelicopterAim, AHelicopterFiresAlongItsGunWhileTheVipIsInsideWithoutAiming) {
    const HeliAimCase& c = GetParam();
    // The pitch of 20 stays the same in both cases. The helicopter does not turn its gun, so this
    // pose alone decides whether the rays hit.
    obj("heli1/gun").transform().setLocalEulerAngles({20.0f, c.gunYaw, 0.0f});
    f.frames(10);
    EXPECT_EQ(heliShots(), 0) << "the VIP is not inside yet";

    vipUnderHeli();
    sense();
    f.advance(1.0 - kFrame);
    const int shots = heliShots();
    // The same number of shots is expected in both cases: firing depends on the VIP being inside,
    // not on whether the gun can hit it.
    EXPECT_EQ(shots, 3);
    EXPECT_TRUE(heli().isDetected);
    // A helicopter hit costs 1, half of a car's, so three hits leave 97.
    EXPECT_FLOAT_EQ(vip().health, c.damages ? 100.0f - static_cast<float>(shots) : 100.0f);

    vipAway();
    sense();
    EXPECT_FALSE(heli().isDetected);
    // A full second would have brought more shots had the VIP stayed inside.
    f.advance(1.0);
    EXPECT_EQ(heliShots(), shots);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelicopterAim,
                         testing::Values(HeliAimCase{"AtTheRoad", 0.0f, true},
                                         HeliAimCase{"AwayFromTheRoad", 180.0f, false}),
                         [](const testing::TestParamInfo<HeliAimCase>& info) {
                             return info.param.name;
                         });

TEST_F(EnemyTest,
       ADestroyedHelicopterFallsSpinningThenHidesItsBodyExplodesAndNeitherFiresNorTakesDamage) {
    f.frame();
    vipUnderHeli();
    sense();
    ASSERT_EQ(heliShots(), 1);
    const Transform& hull = obj("heli1").transform();
    const glm::vec3 flying = hull.forward();

    heli().Die();
    EXPECT_FALSE(heli().isAlive);
    EXPECT_TRUE(heli().isFalling());
    EXPECT_FALSE(obj("heli1/explosion").activeSelf()) << "it explodes on the ground";
    EXPECT_FALSE(obj("heli1").get<BoxCollider>()->enabled())
        << "its hull stops the gun's shots no more, so the wreck hides nothing behind it";
    f.advance(0.5);
    EXPECT_LT(hull.position().y, 8.6f - 1.0f);
    EXPECT_LT(glm::dot(hull.forward(), flying), 0.9f) << "it spins as it falls";
    EXPECT_TRUE(obj("heli1/cabin").activeSelf());
    EXPECT_EQ(heliShots(), 1) << "a falling wreck does not fire";

    // From 8.6 with its hull's bottom 1.2 below its place, 7.4 units: about 1.23 s.
    f.advance(1.0);
    EXPECT_FALSE(heli().isFalling());
    EXPECT_NEAR(hull.position().y, 1.2f, 1e-4f) << "its hull's bottom on the ground at height 0";
    for (const char* part : {"heli1/cabin", "heli1/tail", "heli1/rotor", "heli1/tailRotor"}) {
        EXPECT_FALSE(obj(part).activeSelf()) << part;
    }
    EXPECT_FALSE(obj("heli1").get<MeshRenderer>()->enabled());
    EXPECT_TRUE(game::CameraShake::shaketrue(f.rt()));
    EXPECT_TRUE(obj("heli1/explosion").activeSelf());
    EXPECT_EQ(heli().Explosion_Sound->playingClip()->name(), "Explosion");

    f.advance(1.0);
    EXPECT_EQ(heliShots(), 1);
    heli().TakeDamage(50.0f);
    EXPECT_FLOAT_EQ(heli().health, 150.0f);

    // A second destruction of the wreck on the ground repeats the explosion in its next step and
    // starts a second removal.
    const int routines = f.rt().routines().count();
    heli().Die();
    f.frame();
    EXPECT_NEAR(heli().Explosion_Sound->startedAt(), f.rt().clock().realTime(), 1e-9);
    EXPECT_EQ(f.rt().routines().count(), routines + 1);
    EXPECT_TRUE(f.logs().lines().empty()) << logText();
}

// [SECTION] Pausing, the gun, and scene problems

TEST_F(EnemyTest, NothingFiresNorIsRemovedWhileTheGameIsPaused) {
    // The car stays put under the helicopter, so the VIP is inside both volumes.
    car().isMoving = false;
    obj("car1").transform().setPosition({10.0f, 0.0f, 140.0f});
    f.frame();
    vipUnderHeli();
    sense();
    ASSERT_TRUE(car().isDetected);
    ASSERT_TRUE(heli().isDetected);
    const int carFired = carShots();
    const int heliFired = heliShots();
    // Just short of the 1/3 s between shots, so the next shot is close but not yet fired.
    f.advance(0.3);

    // Both shots fall due while paused.
    f.rt().clock().setTimeScale(0.0f);
    f.advance(1.0);
    EXPECT_EQ(carShots(), carFired);
    EXPECT_EQ(heliShots(), heliFired);

    f.rt().clock().setTimeScale(1.0f);
    // 0.3 s before the pause and 0.1 s after it make 0.4 s of game time, past 1/3 but short of
    // 2/3, so exactly one more shot is due. Had the paused second counted, the timing would be
    // lost.
    f.advance(0.1);
    EXPECT_EQ(carShots(), carFired + 1);
    EXPECT_EQ(heliShots(), heliFired + 1);

    // The removal waits in game time.
    controller().selectedLevel = 0;
    // Level 0 gives the car the short delay of 3.5 s, so the 5 s spent paused below would be more
    // than enough to remove it if paused time counted.
    car().Die();
    f.rt().clock().setTimeScale(0.0f);
    f.advance(5.0);
    EXPECT_TRUE(obj("car1").activeSelf());
    f.rt().clock().setTimeScale(1.0f);
    // The whole delay still has to run after the pause, with two frames to spare for rounding.
    f.advance(3.5 + 2 * kFrame);
    EXPECT_FALSE(obj("car1").activeSelf());
}

// What a falling helicopter lands on: a world collider under it, else the level's terrain, else
// the height 0. Its hull's bottom (1.2 below its place) comes to rest there.
struct LandingCase {
    const char* name;
    bool box;
    bool terrain;
};

class HelicopterLanding : public EnemyTest, public testing::WithParamInterface<LandingCase> {};

TEST_P(HelicopterLanding, TheWreckComesToRestOnWhatIsUnderIt) {
    const LandingCase& c = GetParam();
    const glm::vec3 at = obj("heli1").transform().position();
    if (c.box) {
        SceneObject& roof = f.rt().createObject("Roof");
        roof.setActive(false);
        roof.transform().setPosition({at.x, 0.0f, at.z});
        roof.add<BoxCollider>().size = {20.0f, 6.0f, 20.0f};
        roof.setActive(true);
    }
    Terrain* ground = nullptr;
    if (c.terrain) {
        SceneObject& o = f.rt().createObject("Ground");
        ground = &o.add<Terrain>();
        ground->hillHeight = 4.0f;
        ground->hillSpacing = 40.0f;
    }
    f.frame();
    heli().Die();
    f.advance(2.0);

    ASSERT_FALSE(heli().isFalling());
    const glm::vec3 rest = obj("heli1").transform().position();
    const float floor = c.box ? 3.0f : ground != nullptr ? ground->heightAt(rest.x, rest.z) : 0.0f;
    EXPECT_NEAR(rest.y, floor + 1.2f, 1e-3f);
    EXPECT_NEAR(rest.x, at.x, 1e-4f) << "a hovering helicopter falls straight down";
    EXPECT_TRUE(obj("heli1/explosion").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Grounds, HelicopterLanding,
                         testing::Values(LandingCase{"NothingBelow", false, false},
                                         LandingCase{"AWorldCollider", true, false},
                                         LandingCase{"TheTerrain", false, true}),
                         [](const testing::TestParamInfo<LandingCase>& info) {
                             return info.param.name;
                         });

TEST_F(EnemyTest, AHelicopterShotDownInFlightKeepsItsSpeedAsItFallsAndHangsWhilePaused) {
    auto& mover = on<PathMover>("heli1");
    SceneObject& route = f.rt().createObject("Route");
    auto& path = route.add<PathContainer>();
    path.points = {{-20.0f, 8.6f, 100.0f}, {-20.0f, 8.6f, 400.0f}};
    path.rebuild();
    mover.setPath(refTo(path));
    mover.startOnStart = false;
    mover.setEnabled(true);
    mover.resume();
    f.frames(5);
    const glm::vec3 shot = obj("heli1").transform().position();
    heli().Die();
    f.advance(0.5);
    const glm::vec3 falling = obj("heli1").transform().position();
    EXPECT_NEAR(falling.z - shot.z, 0.5f * mover.speed, 0.3f) << "it goes on at its speed";

    f.rt().clock().setTimeScale(0.0f);
    f.advance(1.0);
    EXPECT_EQ(obj("heli1").transform().position(), falling);
    f.rt().clock().setTimeScale(1.0f);
    f.advance(1.5);
    EXPECT_FALSE(heli().isFalling());
    EXPECT_FALSE(mover.moving());
}

// The player's gun against each kind: health 100 takes four hits of 25 down to 0 and dies on the
// fifth; the helicopter's 150, on the seventh.
struct GunKillCase {
    const char* name;
    // Scene id of the gun that is already aimed at this kind of enemy.
    const char* gun;
    bool helicopter;
    // The hit that destroys the enemy, one more than the hits that bring its health to 0.
    int hitsToKill;
};

class GunKills : public EnemyTest, public testing::WithParamInterface<GunKillCase> {};

TEST_P(GunKills, TheGunDestroysEnemiesThroughItsTargets) {
    const GunKillCase& c = GetParam();
    f.frame();
    auto& gun = on<game::Player>(c.gun);
    const auto alive = [&] { return c.helicopter ? heli().isAlive : car().isAlive; };
    const auto health = [&] { return c.helicopter ? heli().health : car().health; };
    for (int hit = 1; hit < c.hitsToKill; ++hit) {
        gun.Shoot();
    }
    EXPECT_FLOAT_EQ(health(), 0.0f);
    EXPECT_TRUE(alive());
    gun.Shoot();
    EXPECT_FALSE(alive());
    // A helicopter explodes where its fall ends.
    f.advance(2.0);
    EXPECT_TRUE(obj(std::string(c.helicopter ? "heli1" : "car1") + "/explosion").activeSelf());
    gun.Shoot();
    EXPECT_FLOAT_EQ(health(), 0.0f) << "a wreck takes no more damage";
    EXPECT_TRUE(f.logs().lines().empty()) << logText();
}

INSTANTIATE_TEST_SUITE_P(Cases, GunKills,
                         testing::Values(GunKillCase{"EnemyCar", "carGun", false, 5},
                                         GunKillCase{"Helicopter", "heliGun", true, 7}),
                         [](const testing::TestParamInfo<GunKillCase>& info) {
                             return info.param.name;
                         });

// A car made at run time from the template, changed before its first frame.
class EnemyCopyTest : public EnemyTest {
protected:
    // Builds a second car where the scene's own car stands, facing forward with the identity
    // rotation, and gives it the scene's road and the VIP as its target. The new name separates
    // its log lines from those of car1. Callers change its fields before running a frame, since
    // the car reads them as it starts.
    Enemy& copyCar() {
        const auto* tmpl = f.rt().assets().find<ObjectTemplate>("EnemyCar");
        SceneObject& copy = f.rt().instantiate(*tmpl, {10.0f, 0.0f, 40.0f}, glm::quat(1, 0, 0, 0));
        copy.setName("CopiedCar");
        auto& enemy = *copy.get<Enemy>();
        copy.get<PathMover>()->setPath(obj("enemyRoad").getRef<PathContainer>());
        enemy.target = obj("vipCar").ref();
        return enemy;
    }
};

TEST_F(EnemyCopyTest, TheBodyTakesOneOfItsPaintsAndAnEmptyListLeavesItsMaterial) {
    Enemy& painted = copyCar();
    Enemy& bare = copyCar();
    // Emptied before the first frame, when the paint is chosen.
    bare.BodyColors.clear();
    // A material that is not among the paints, so it can only still be there if the car left its
    // body alone.
    bare.CarBody->setSharedMaterial(
        AssetRef<Material>(f.rt().assets().find<Material>("EnemyGunman")));
    f.frame();

    const std::string paint = painted.CarBody->sharedMaterial()->name();
    // The paint may be any of the three, so the check accepts each of them rather than one fixed
    // choice.
    EXPECT_TRUE(paint == "EnemyBodyBlack" || paint == "EnemyBodySand" || paint == "EnemyBodyOlive")
        << paint;
    EXPECT_EQ(bare.CarBody->sharedMaterial()->name(), "EnemyGunman");
    // Only the car with the empty list has something to report; the painted copy and the scene's
    // own enemies add nothing.
    EXPECT_EQ(f.logs().lines().size(), 1U) << logText();
    EXPECT_TRUE(f.logs().contains("Enemy on 'CopiedCar': BodyColors: empty")) << logText();
}

TEST_F(EnemyCopyTest, ACarWithoutATargetSaysSoOnceAndNeitherDrivesNorFires) {
    Enemy& enemy = copyCar();
    enemy.target = nullptr;
    // Takes the scene's own car out of play, so that only the copy is left to react to the VIP.
    car().object().setActive(false);
    f.frame();
    placeVip(40.0f);
    // One second beside the VIP gives a driving or firing car time to show itself, and a repeated
    // message time to appear twice.
    f.advance(1.0);

    EXPECT_FALSE(enemy.object().get<PathMover>()->moving());
    EXPECT_EQ(enemy.MuzzleEffect->plays(), 0);
    EXPECT_EQ(f.logs().lines().size(), 1U) << logText();
    EXPECT_TRUE(f.logs().contains(
        "Enemy on 'CopiedCar': target: not set; the car neither drives nor fires"))
        << logText();
}

TEST_F(EnemyTest, AHelicopterWithoutItsOwnMeshRendererSaysSoAndStillDies) {
    // Built in code with only what its destruction uses.
    SceneObject& h = f.rt().createObject("BareHelicopter");
    h.setActive(false);
    SceneObject& cabin = f.rt().createObject("Cabin", &h);
    SceneObject& boom = f.rt().createObject("Explosion", &h);
    boom.setActive(false);
    auto& bare = h.add<Helicopter>();
    bare.HelicopterBody = {cabin.ref()};
    bare.Explosion_Effect = boom.ref();
    bare.Explosion_Sound = refTo(h.add<AudioSource>());
    h.setActive(true);
    f.frame();
    EXPECT_TRUE(f.logs().contains(
        "Helicopter on 'BareHelicopter': no MeshRenderer on its own object to hide"))
        << logText();
    EXPECT_TRUE(
        f.logs().contains("Helicopter on 'BareHelicopter': GunEndPoint, BulletTrailPoint, "
                          "BulletTrail, MuzzleEffect: not set; the helicopter does not fire"))
        << logText();

    f.logs().clear();
    bare.Die();
    EXPECT_FALSE(bare.isAlive);
    f.frames(2);
    EXPECT_FALSE(cabin.activeSelf());
    EXPECT_TRUE(boom.activeSelf());
    EXPECT_TRUE(f.logs().lines().empty()) << logText();
}

} // namespace
