// Road bombs: the blast when the bomb's car drives in, the lift, the burst on the way up and the
// removal, on a small scene built in code.

#include "engine/audio/audio_source.h"
#include "engine/path/path_container.h"
#include "engine/path/path_mover.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/Bomb.h"
#include "game/combat/CameraShake.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::SceneObject;
using game::Bomb;

namespace {

// Builds a bomb and one or two cars in an empty runtime, steps frames and checks which objects,
// movers, sounds and shake flags have changed. A test makes its cars first, because bomb() copies
// the wheels and the mover out of the car it is given. The car's mover then drives it into the
// trigger volume without further help, and framesUntil() reports how many frames a state took to
// appear. Multiplying that count by kFrame turns it into seconds for the timing checks.
constexpr double kFrame = 1.0 / 60.0;

class BombTest : public testing::Test {
protected:
    BombTest() { game::registerEnemyKinds(f.kinds); }

    engine::Runtime& rt() { return f.rt(); }

    // Effects start hidden, so one that is active later was shown by the bomb.
    SceneObject& effect(const char* name) {
        SceneObject& o = rt().createObject(name);
        o.setActive(false);
        return o;
    }

    // A car tagged `tag` with four wheels, a mesh and a mover on a straight path, standing
    // `distance` short of the bomb at the origin.
    SceneObject& car(const char* name, const std::string& tag, float distance = 20.0f,
                     bool withMesh = true) {
        SceneObject& path = rt().createObject(std::string(name) + "Path");
        auto& container = path.add<engine::PathContainer>();
        // The middle point lies on the bomb and the road runs 100 beyond it, so a car that isn't
        // stopped has room to drive on.
        container.points = {{0.0f, 0.0f, -distance}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}};
        SceneObject& c = rt().createObject(name);
        c.setTag(tag);
        c.transform().setPosition({0.0f, 0.0f, -distance});
        c.add<engine::BoxCollider>().size = glm::vec3(2.0f);
        if (withMesh) {
            c.add<engine::MeshRenderer>();
        }
        auto& mover = c.add<engine::PathMover>();
        mover.path = engine::refTo(container);
        mover.speed = 12.0f;
        mover.startOnStart = true;
        // The wheels must be the car's only children: bomb() takes every child as a tyre, and
        // wheelsShown() reads every child as a wheel.
        for (int i = 0; i < 4; ++i) {
            rt().createObject("Wheel", &c);
        }
        return c;
    }

    // The bomb at the origin, set for `forCar`: its wheels and its mover.
    Bomb& bomb(SceneObject& forCar, const std::string& tag, float startHeight = 0.0f) {
        SceneObject& o = rt().createObject("Bomb");
        // The object stays inactive while its fields are filled in and is switched on after the
        // last one, so the bomb doesn't run with half of its references set.
        o.setActive(false);
        auto& volume = o.add<engine::BoxCollider>();
        volume.isTrigger = true;
        volume.size = glm::vec3(4.0f);
        auto& sound = o.add<engine::AudioSource>();
        Bomb& b = o.add<Bomb>();
        b.Tag = tag;
        b.blast_effect = effect("Blast").ref();
        b.Explosion_effect = effect("Explosion").ref();
        b.fire_effect = effect("Fire").ref();
        b.Explosion_Sound = engine::refTo(sound);
        b.ExplosionClip =
            engine::AssetRef<engine::AudioClip>(rt().assets().find<engine::AudioClip>("Explosion"));
        for (SceneObject* wheel : forCar.children()) {
            b.Tyres.push_back(wheel->ref());
        }
        b.sp = forCar.getRef<engine::PathMover>();
        // A height above 0 starts the bomb part of the way through its lift; at
        // Bomb::kRemovalHeight there is nothing left to rise.
        b.y = startHeight;
        o.setActive(true);
        // Counts every sound line in the trace, whatever its clip. The bomb's AudioSource is the
        // only one these tests create, so the total is the number of blasts and bursts.
        rt().trace().openSink([this](const std::string& line) {
            if (line.find("\"kind\":\"sound\"") != std::string::npos) {
                ++explosionSounds;
            }
        });
        return b;
    }

    // Frames until `done` holds, at most `limit`; -1 when it never does.
    template <class F> int framesUntil(F done, int limit = 600) {
        // The frame comes before the check, so the result is at least 1 even if the state already
        // held. That is why callers test for success with "greater than 0". The default limit of
        // 600 frames is 10 seconds.
        for (int n = 1; n <= limit; ++n) {
            f.frame();
            if (done()) {
                return n;
            }
        }
        return -1;
    }

    // One hidden wheel is enough to make this false; a car without children counts as shown.
    static bool wheelsShown(const SceneObject& c) {
        for (const SceneObject* wheel : c.children()) {
            if (!wheel->activeSelf()) {
                return false;
            }
        }
        return true;
    }

    testing_support::RuntimeFixture f{CONVOY_ASSETS};
    int explosionSounds = 0;
};

// In 4 seconds at speed 12 the car covers 48, from z -20 to about z 28, which is well past the
// bomb.
TEST_F(BombTest, ACarWithAnotherTagDrivesThrough) {
    SceneObject& vip = car("VipCar", "VIP");
    Bomb& b = bomb(vip, "BombCar");
    f.advance(4.0);

    EXPECT_GT(vip.transform().position().z, 20.0f) << "it drove over the bomb";
    EXPECT_TRUE(vip.getRef<engine::PathMover>()->moving());
    EXPECT_TRUE(wheelsShown(vip));
    EXPECT_FALSE(b.blast_effect->activeSelf());
    EXPECT_FALSE(b.fire_effect->activeSelf());
    EXPECT_FALSE(game::CameraShake::shaketrue(rt()));
    EXPECT_EQ(explosionSounds, 0);
    EXPECT_TRUE(b.object().activeSelf());
}

TEST_F(BombTest, TheBlastStopsTheCarThenLiftsBurstsAndRemovesIt) {
    SceneObject& target = car("Target", "BombCar");
    Bomb& b = bomb(target, "BombCar");

    const int blastFrame = framesUntil([&] { return b.blast_effect->activeSelf(); });
    ASSERT_GT(blastFrame, 0);
    EXPECT_TRUE(b.fire_effect->activeSelf());
    EXPECT_FALSE(b.Explosion_effect->activeSelf()) << "shown at the blast, hidden as it rises";
    EXPECT_FALSE(target.getRef<engine::PathMover>()->moving());
    EXPECT_FALSE(wheelsShown(target));
    EXPECT_TRUE(game::CameraShake::shaketrue(rt()));
    EXPECT_EQ(explosionSounds, 1);
    const glm::vec3 stoppedAt = target.transform().position();
    EXPECT_GT(stoppedAt.y, 0.0f) << "the first step of the lift runs with the blast";

    // The blast left the flag set. Clearing it here means that the true found after the burst was
    // set anew.
    game::CameraShake::shaketrue(rt()) = false;
    // The lift climbs 8 a second: 10 / 8 = 1.25 s to the burst and 30 / 8 = 3.75 s to the removal.
    // The count starts after the blast frame, which already held one step, hence the tolerance of
    // a frame.
    const int burst = framesUntil([&] { return b.isAttacked; });
    EXPECT_NEAR(burst * kFrame, 1.25, kFrame) << "at a height of 10";
    EXPECT_GE(target.transform().position().y, Bomb::kBurstHeight);
    EXPECT_TRUE(b.Explosion_effect->activeSelf());
    EXPECT_FALSE(target.get<engine::MeshRenderer>()->enabled());
    EXPECT_TRUE(game::CameraShake::shaketrue(rt()));
    EXPECT_EQ(explosionSounds, 2);
    EXPECT_TRUE(target.activeSelf()) << "it goes on rising inside the explosion";

    // This wait starts at the burst, so both counts are added to get the time since the blast.
    const int removed = framesUntil([&] { return !target.activeSelf(); });
    EXPECT_NEAR((burst + removed) * kFrame, 3.75, kFrame) << "at a height of 30";
    EXPECT_FALSE(b.object().activeSelf()) << "the bomb is spent";
    EXPECT_TRUE(f.logs().contains("asd"));
    const glm::vec3 end = target.transform().position();
    EXPECT_FLOAT_EQ(end.x, stoppedAt.x);
    EXPECT_FLOAT_EQ(end.z, stoppedAt.z);
    EXPECT_GE(end.y, Bomb::kRemovalHeight);
    EXPECT_EQ(explosionSounds, 2);
}

// Both cars carry the bomb's tag, but the one whose wheels and mover it holds starts 200 away and
// the other 20. At speed 12 the nearer car arrives in under 2 seconds, so it sets the bomb off.
TEST_F(BombTest, TheWheelsAndMoverAreTheBombsWhateverSetItOff) {
    SceneObject& own = car("OwnCar", "BombCar", 200.0f);
    SceneObject& other = car("OtherCar", "BombCar");
    Bomb& b = bomb(own, "BombCar");

    ASSERT_GT(framesUntil([&] { return b.blast_effect->activeSelf(); }), 0);
    EXPECT_FALSE(wheelsShown(own));
    EXPECT_FALSE(own.getRef<engine::PathMover>()->moving());
    EXPECT_TRUE(wheelsShown(other));
    ASSERT_GT(framesUntil([&] { return !b.object().activeSelf(); }), 0);
    EXPECT_FALSE(other.activeSelf()) << "the car that drove in is the one lifted";
    EXPECT_TRUE(own.activeSelf());
}

TEST_F(BombTest, EveryEntryBlastsAgainButTheBurstComesOnce) {
    SceneObject& target = car("Target", "BombCar");
    Bomb& b = bomb(target, "BombCar");
    ASSERT_GT(framesUntil([&] { return b.blast_effect->activeSelf(); }), 0);

    // The car leaves the volume as it rises; bring it back in for a second blast.
    ASSERT_GT(framesUntil([&] { return target.transform().position().y > 6.0f; }), 0);
    // The bomb's own height goes down with the car, so that the lift continues from the road and
    // not from above the volume. The old height is put back afterwards, and the climb resumes
    // where it was interrupted.
    const float before = b.y;
    target.transform().setPosition({0.0f, 0.0f, 0.0f});
    b.y = 0.0f;
    // Five frames lift the car by less than 1, far short of the burst at 10, so the second sound
    // can't be the burst's.
    ASSERT_GT(framesUntil([&] { return explosionSounds == 2; }, 5), 0) << "a second blast";
    b.y = before;

    ASSERT_GT(framesUntil([&] { return !b.object().activeSelf(); }), 0);
    EXPECT_EQ(explosionSounds, 3) << "two blasts and one burst";
    EXPECT_FALSE(target.activeSelf());
}

TEST_F(BombTest, AStartHeightOf30BlastsWithoutLifting) {
    SceneObject& target = car("Target", "BombCar");
    Bomb& b = bomb(target, "BombCar", Bomb::kRemovalHeight);
    ASSERT_GT(framesUntil([&] { return b.blast_effect->activeSelf(); }), 0);
    const glm::vec3 stoppedAt = target.transform().position();

    // Longer than the 3.75 s of a full lift, so any rise, burst or removal would have happened by
    // now.
    f.advance(5.0);
    EXPECT_FALSE(wheelsShown(target));
    EXPECT_EQ(target.transform().position(), stoppedAt);
    EXPECT_TRUE(target.activeSelf());
    EXPECT_TRUE(b.object().activeSelf());
    EXPECT_FALSE(b.isAttacked);
    EXPECT_FALSE(b.Explosion_effect->activeSelf());
}

TEST_F(BombTest, TheCarHangsWhileThePauseLasts) {
    SceneObject& target = car("Target", "BombCar");
    Bomb& b = bomb(target, "BombCar");
    // Pausing between 5 and the burst height of 10 leaves the burst still to come, which gives the
    // isAttacked check below its meaning.
    ASSERT_GT(framesUntil([&] { return b.y > 5.0f; }), 0);

    rt().clock().setTimeScale(0.0f);
    const glm::vec3 hanging = target.transform().position();
    f.advance(10.0);
    EXPECT_EQ(target.transform().position(), hanging);
    EXPECT_FALSE(b.isAttacked);

    rt().clock().setTimeScale(1.0f);
    EXPECT_GT(framesUntil([&] { return !target.activeSelf(); }), 0);
}

// The climb from 10 to 30 lasts 2.5 s, about 150 frames, so a count of 1 shows that the message
// isn't repeated as the car rises. The burst is still marked as done although there is no mesh to
// hide.
TEST_F(BombTest, ACarWithoutAMeshIsNamedOnceAndStillRemoved) {
    SceneObject& target = car("Target", "BombCar", 20.0f, /*withMesh=*/false);
    Bomb& b = bomb(target, "BombCar");
    ASSERT_GT(framesUntil([&] { return !b.object().activeSelf(); }), 0);

    EXPECT_FALSE(target.activeSelf());
    EXPECT_TRUE(b.isAttacked);
    EXPECT_EQ(f.logs().count("'Target' that set the bomb off has no MeshRenderer"), 1);
}

} // namespace
