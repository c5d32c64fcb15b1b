// Walking with the on-screen controls: speed and direction, the air, footsteps, jumps, the
// first-person camera, and the keyboard-and-mouse walker's pitch.

#include "engine/audio/audio_clip.h"
#include "engine/audio/headless_audio.h"
#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "game/kinds.h"
#include "game/walking/CharacterControl.h"
#include "game/walking/PlayerCamera.h"
#include "game/walking/PlayerMovement.h"
#include "tests/support/runtime_fixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

using engine::SceneObject;
using game::PlayerMovement;
using game::PlayerStates;

namespace {

// Drives the walking components through a headless runtime and checks where they move, which state
// they report and which sounds they start. character() lays the floor, adds a player and runs ten
// frames, so that one placed at standing height is at rest before the test acts. Input goes in as
// touch axes and buttons, which hold until changed, or as queued events, and takes effect as
// frames run. Sounds are read back from the headless audio record by clip name and start time. A
// test that calls character() again resets the fixture first, which ends the life of the earlier
// references.
class WalkingTest : public testing::Test {
protected:
    WalkingTest() { game::registerWalkingKinds(f.kinds); }

    engine::Runtime& rt() { return f.rt(); }
    engine::TouchInput& touch() { return rt().model<engine::InputModel>().touch(); }
    void queue(engine::InputEvent e) {
        // The cast is unchecked: it relies on the runtime's input backend being a HeadlessInput.
        static_cast<engine::HeadlessInput&>(rt().model<engine::InputModel>().backend())
            .queue(std::move(e));
    }
    engine::AssetRef<engine::AudioClip> clip(const char* name) {
        return engine::AssetRef<engine::AudioClip>(rt().assets().find<engine::AudioClip>(name));
    }

    void floor() {
        SceneObject& o = rt().createObject("floor");
        // The box is 1 thick and centred at -0.5, so its top lies at y = 0.
        o.transform().setPosition({0, -0.5f, 0});
        auto& c = o.add<engine::BoxCollider>();
        c.size = {200, 1, 200};
        // The size is set after the collider was added, so it is switched off and on to be enabled
        // anew with that size.
        c.setEnabled(false);
        c.setEnabled(true);
    }
    // Walks at 4, runs at 8, jumps at 5; standing, its object is 1.08 above the floor.
    PlayerMovement& character(glm::vec3 at = {0, 1.08f, 0}) {
        floor();
        SceneObject& o = rt().createObject("hero");
        o.setTag("Player");
        o.transform().setPosition(at);
        o.add<engine::CharacterController>();
        auto& m = o.add<PlayerMovement>();
        m.walkSpeed = 4.0f;
        m.runSpeed = 8.0f;
        m.JumpForce = 5.0f;
        m.FootstepSounds = {clip("Footstep1"), clip("Footstep2")};
        m.JumpSounds = {clip("JumpGrunt")};
        m.LandSounds = {clip("Landing")};
        // Settles on the floor.
        f.frames(10);
        return m;
    }
    glm::vec3 at(const PlayerMovement& m) const { return m.transform().position(); }
    // Times of the one-shots of clip `name` so far.
    std::vector<double> played(const char* name) {
        std::vector<double> times;
        for (const auto& p : engine::headlessAudio(rt()).record()) {
            if (p.oneShot && p.clip->name() == name) {
                times.push_back(p.startedAt);
            }
        }
        return times;
    }
    size_t steps() { return played("Footstep1").size() + played("Footstep2").size(); }
    // Footstep times, whichever clip was picked, in order.
    std::vector<double> stepTimes() {
        std::vector<double> times = played("Footstep1");
        const std::vector<double> second = played("Footstep2");
        // Either clip may be picked for a step, so the two lists interleave in time and need
        // sorting once joined.
        times.insert(times.end(), second.begin(), second.end());
        std::sort(times.begin(), times.end());
        return times;
    }

    testing_support::RuntimeFixture f{CONVOY_ASSETS};
};

TEST_F(WalkingTest, TheStickWalksNoFasterDiagonallyThanStraight) {
    struct Case {
        float h;
        float v;
    };
    // The inputs are at least 1 long, so each should give the full 4. Unscaled, (1, 1) would cover
    // 4 × 1.41 = 5.66 in the second, and (-0.7, 0.9) about 4.56.
    for (const Case& k : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{-0.7f, 0.9f}}) {
        PlayerMovement& m = character();
        const glm::vec3 start = at(m);
        touch().setAxis("Horizontal", k.h);
        touch().setAxis("Vertical", k.v);
        f.frames(60);
        const glm::vec3 moved = at(m) - start;
        EXPECT_NEAR(glm::length(glm::vec2(moved.x, moved.z)), 4.0f, 0.05f) << k.h << "," << k.v;
        EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
        EXPECT_EQ(m.playerStates, PlayerStates::Walking);
        touch().setAxis("Horizontal", 0);
        touch().setAxis("Vertical", 0);
        // Clears the scene for the next case, whose character() would otherwise add a second floor
        // and hero. `m` must not be used after this.
        f.reset();
    }
}

TEST_F(WalkingTest, RunningIsRunSpeedUnlessItEqualsWalkSpeed) {
    PlayerMovement& m = character();
    touch().setAxis("Vertical", 1);
    touch().pressButton("Run");
    f.frames(30);
    EXPECT_EQ(m.playerStates, PlayerStates::Running);
    // Running at 8 halves the half second between steps at 4, so a step covers 2 units at both
    // speeds.
    EXPECT_FLOAT_EQ(m._footstepDelay, 0.25f);
    // Run is still pressed here: with both speeds at 4 the state goes by the speed and not by the
    // button.
    m.runSpeed = m.walkSpeed;
    f.frame();
    EXPECT_EQ(m.playerStates, PlayerStates::Walking);
    touch().setAxis("Vertical", 0);
    f.frame();
    EXPECT_EQ(m.playerStates, PlayerStates::Idle);
}

TEST_F(WalkingTest, InTheAirNeitherTheStickNorRunNorJumpDoAnything) {
    // The ten settling frames last a sixth of a second, too short to fall from here to the floor.
    PlayerMovement& m = character({0, 4, 0});
    EXPECT_EQ(m.playerStates, PlayerStates::Jumping);
    touch().setAxis("Vertical", 1);
    touch().pressButton("Run");
    queue(engine::InputEvent::virtualButton("Jump", true));
    f.frame();
    EXPECT_NEAR(at(m).z, 0.0f, 1e-4f);
    EXPECT_TRUE(played("JumpGrunt").empty());
    EXPECT_EQ(m.playerStates, PlayerStates::Jumping);
    // Once it lands the stick takes it forward, at the run speed held all along.
    for (int i = 0; i < 120 && m.playerStates == PlayerStates::Jumping; ++i) {
        f.frame();
    }
    EXPECT_EQ(m.playerStates, PlayerStates::Running);
    const float landedAt = at(m).z;
    f.frames(60);
    EXPECT_NEAR(at(m).z - landedAt, 8.0f, 0.05f);
}

TEST_F(WalkingTest, FootstepsComeEveryHalfSecondAt4AndStopAtOnce) {
    PlayerMovement& m = character();
    touch().setAxis("Vertical", 1);
    // The first step comes half a second after setting off, so four fall at about 0.5, 1.0, 1.5
    // and 2.0 s; the extra 0.02 s leaves room for the last.
    f.advance(2.02);
    const std::vector<double> walking = stepTimes();
    ASSERT_EQ(walking.size(), 4U);
    for (size_t i = 1; i < walking.size(); ++i) {
        // A step can only start on a frame, so an interval may be off by one frame of 1/60 s.
        EXPECT_NEAR(walking[i] - walking[i - 1], 0.5, 1.0 / 60 + 1e-9) << i;
    }
    // Stopped a quarter of a step after the last: silent however long it stands, and the
    // first step on comes when the rest of the interval has passed.
    f.advance(walking.back() + 0.25 - rt().clock().realTime());
    touch().setAxis("Vertical", 0);
    const double stoppedAt = rt().clock().realTime();
    f.advance(3.0);
    EXPECT_EQ(steps(), 4U);
    EXPECT_EQ(m.playerStates, PlayerStates::Idle);
    touch().setAxis("Vertical", 1);
    const double restartedAt = rt().clock().realTime();
    f.advance(1.0);
    const std::vector<double> after = stepTimes();
    ASSERT_GT(after.size(), 4U);
    // after[4] is the first step since the restart. About 0.25 s of the interval had passed at the
    // stop, so about 0.25 s remains, with a frame of rounding at either end.
    EXPECT_NEAR(after[4] - restartedAt, 0.5 - (stoppedAt - walking.back()), 2.0 / 60);
}

TEST_F(WalkingTest, AnEmptySoundListPlaysNothingWhenItsSoundIsDue) {
    PlayerMovement& m = character();
    m.FootstepSounds.clear();
    m.JumpSounds.clear();
    m.LandSounds.clear();
    touch().setAxis("Vertical", 1);
    queue(engine::InputEvent::virtualButton("Jump", true));
    f.advance(2.0);
    for (const auto& line : f.logs().lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    // The record covers every sound, so this rules out the jump, the landing and the steps in one
    // check.
    EXPECT_TRUE(engine::headlessAudio(rt()).record().empty());
    EXPECT_EQ(m.playerStates, PlayerStates::Walking);
}

TEST_F(WalkingTest, AJumpRisesAndLandsWithItsSounds) {
    PlayerMovement& m = character();
    const float standing = at(m).y;
    queue(engine::InputEvent::virtualButton("Jump", true));
    float highest = standing;
    int frames = 0;
    // The frame runs before the state is tested, because the queued jump has not been handled yet
    // and the state is not Jumping.
    do {
        f.frame();
        highest = std::max(highest, at(m).y);
        ++frames;
    } while (m.playerStates == PlayerStates::Jumping && frames < 240);
    EXPECT_GT(highest - standing, 1.0f);
    EXPECT_NEAR(at(m).y, standing, 0.01f);
    EXPECT_EQ(played("JumpGrunt").size(), 1U);
    // The landing sound may start a frame after the state leaves Jumping. By then the jump's
    // routine must have ended too.
    f.frame();
    EXPECT_EQ(played("Landing").size(), 1U);
    EXPECT_EQ(rt().routines().count(), 0);
}

// The landing frame is found by a first jump; the same jump again, with a press on that frame,
// must run one jump routine at a time: the press finds the last jump's routine still running.
TEST_F(WalkingTest, AJumpPressedOnTheFrameOfLandingRunsOneRoutineAtATime) {
    // Plays one jump over 239 further frames and returns the landing frame, the most routines seen
    // after any frame and the number of jump sounds. A pressAgainAt of -1 matches no frame, so
    // nothing is pressed again.
    const auto jumpOnce = [this](int pressAgainAt) {
        PlayerMovement& m = character();
        queue(engine::InputEvent::virtualButton("Jump", true));
        f.frame();
        // Released at once, so that the later press counts as a new one.
        queue(engine::InputEvent::virtualButton("Jump", false));
        int landedAt = -1;
        int mostRoutines = 0;
        for (int frame = 1; frame < 240; ++frame) {
            if (frame == pressAgainAt) {
                queue(engine::InputEvent::virtualButton("Jump", true));
            }
            f.frame();
            mostRoutines = std::max(mostRoutines, rt().routines().count());
            if (landedAt < 0 && m.playerStates != PlayerStates::Jumping) {
                landedAt = frame;
            }
        }
        // Counted before the reset, which starts a fresh audio record.
        const size_t jumps = played("JumpGrunt").size();
        f.reset();
        return std::tuple{landedAt, mostRoutines, jumps};
    };
    const auto [landedAt, alone, oneJump] = jumpOnce(-1);
    ASSERT_GT(landedAt, 0);
    EXPECT_EQ(alone, 1);
    EXPECT_EQ(oneJump, 1U);
    // This relies on the run being repeatable: the same input must land on the same frame, which
    // the next check confirms. The press then finds the old routine running and starts no second
    // jump.
    const auto [again, together, jumps] = jumpOnce(landedAt);
    EXPECT_EQ(again, landedAt);
    EXPECT_EQ(together, 1);
    EXPECT_EQ(jumps, 1U);
}

TEST_F(WalkingTest, TheTouchCameraHoldsItsPitchWithinItsLimitsAndTurnsThePlayer) {
    SceneObject& body = rt().createObject("body");
    SceneObject& eyes = rt().createObject("eyes", &body);
    auto& camera = eyes.add<game::PlayerCamera>();
    camera.Player = body.ref();
    camera.mouseSensitivity = 100.0f;
    camera.FPS_MinMaxAngles = {-60.0f, 45.0f};
    EXPECT_TRUE(touch().cursorLocked());
    struct Case {
        float mouseY;
        float pitch;
    };
    // A sensitivity of 100 for a step of 0.02 s: the axis times 2 degrees a step.
    for (const Case& k : {Case{100, 45}, Case{-100, -60}, Case{50, 40}}) {
        // The clamped pitch is what carries over: 0 + 200 is held at 45, 45 - 200 at -60, and then
        // -60 + 100 gives 40.
        touch().setAxis("Mouse Y", k.mouseY);
        const uint64_t steps = rt().clock().physicsStepCount();
        // A frame of 1/60 s is shorter than a physics step of 0.02 s, so some frames make no step
        // and none makes two; the loop ends after exactly one.
        while (rt().clock().physicsStepCount() == steps) {
            f.frame();
        }
        EXPECT_FLOAT_EQ(camera.xClamp, k.pitch) << k.mouseY;
        const glm::quat expected = glm::angleAxis(glm::radians(-k.pitch), glm::vec3(1, 0, 0));
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::abs(glm::dot(eyes.transform().rotation(), expected)), 1.0f, 1e-5f)
            << k.mouseY;
    }
    touch().setAxis("Mouse Y", 0);
    touch().setAxis("Mouse X", 0.45f);
    const uint64_t steps = rt().clock().physicsStepCount();
    while (rt().clock().physicsStepCount() < steps + 5) {
        f.frame();
    }
    // 0.45 × 100 × 0.02 = 0.9 degrees a step.
    const glm::vec3 ahead = body.transform().forward();
    // Five steps of 0.9 degrees make 4.5, measured from +z towards +x on the body, since yaw goes
    // to the player and not to the eyes.
    EXPECT_NEAR(glm::degrees(std::atan2(ahead.x, ahead.z)), 4.5f, 1e-3f);
}

TEST_F(WalkingTest, TheKeyboardWalkerLooksBackAtOnceAfterPitchingPastItsLimit) {
    floor();
    SceneObject& walker = rt().createObject("walker");
    walker.transform().setPosition({0, 1.08f, 0});
    walker.add<engine::CharacterController>();
    // The control is not handed this object, yet it turns it, so the child is in place before the
    // component is added.
    SceneObject& eyes = rt().createObject("Camera", &walker);
    auto& control = walker.add<game::CharacterControl>();
    f.frame();
    EXPECT_TRUE(rt().model<engine::InputModel>().cursorLocked());
    // 100 a second per unit of axis: 20 units for half a second is 1,000 degrees up.
    queue(engine::InputEvent::setAxis("Mouse Y", -20.0f));
    f.advance(0.5);
    EXPECT_FLOAT_EQ(control.xRotation, 70.0f);
    queue(engine::InputEvent::setAxis("Mouse Y", 3.0f));
    f.frame();
    // One frame turns 3 × 100 / 60 = 5 degrees back, from 70 to 65. Had the excess beyond the
    // limit been kept, the value would still be 70.
    EXPECT_NEAR(control.xRotation, 70.0f - 5.0f, 1e-3f);
    const glm::quat expected = glm::angleAxis(glm::radians(65.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(std::abs(glm::dot(eyes.transform().localRotation(), expected)), 1.0f, 1e-5f);
    // Walking forward, 1.6 times faster with the left Shift key.
    queue(engine::InputEvent::setAxis("Mouse Y", 0.0f));
    queue(engine::InputEvent::setAxis("Vertical", 1.0f));
    queue(engine::InputEvent::keyDown(engine::Key::LeftShift));
    // This frame takes in the queued input, so the 60 measured frames run at full speed: 10 × 1.6
    // = 16 units in a second.
    f.frame();
    const float z = walker.transform().position().z;
    f.frames(60);
    EXPECT_NEAR(walker.transform().position().z - z, 16.0f, 0.05f);
}

} // namespace
