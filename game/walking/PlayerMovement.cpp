/*
 * Drives a character controller from the touch layer and plays the sounds that go with it. Each
 * update reads the input, moves the controller and settles playerStates; the footstep code then
 * works from that state and the delay set with it. A jump runs as a routine over several frames,
 * lifting the same controller alongside the per-frame walk. Start adds the audio source that the
 * sounds play through.
 */
#include "game/walking/PlayerMovement.h"

#include "engine/audio/audio_source.h"
#include "engine/input/input_model.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void PlayerMovement::onStart() {
    if (auto* controller = object().get<engine::CharacterController>()) {
        characterController = engine::refTo(*controller);
    }
    _audioSource = engine::refTo(object().add<engine::AudioSource>());
}

void PlayerMovement::onUpdate() {
    HandlePlayerControls();
    PlayFootstepSounds();
}

void PlayerMovement::HandlePlayerControls() {
    engine::TouchInput& touch = runtime().model<engine::InputModel>().touch();
    engine::CharacterController& controller = *characterController;
    const float h = touch.axis(HorizontalInput);
    const float v = touch.axis(VerticalInput);
    glm::vec3 direction{0.0f};
    // In the air the input gives no direction, so a jump cannot be steered; simpleMove still runs
    // with a zero vector.
    if (controller.isGrounded()) {
        direction = transform().forward() * v + transform().right() * h;
    }
    const float speed = touch.button(RunInput) ? runSpeed : walkSpeed;
    if (glm::length(direction) > 1.0f) {
        direction = glm::normalize(direction);
    }
    controller.simpleMove(direction * speed);
    // Asked again because the move above may have carried the character off an edge.
    if (controller.isGrounded()) {
        Jump();
    }
    // A jump that started has already lifted it.
    if (!controller.isGrounded()) {
        playerStates = PlayerStates::Jumping;
    } else if (h != 0.0f || v != 0.0f) {
        // speed is a copy of one of the two fields, so the exact comparison holds; if both fields
        // are equal, running counts as walking.
        playerStates = speed == walkSpeed ? PlayerStates::Walking : PlayerStates::Running;
        // Faster movement shortens the gap between steps: a speed of 4 gives 0.5 s, a speed of 8
        // gives 0.25 s.
        _footstepDelay = 2.0f / speed;
    } else {
        playerStates = PlayerStates::Idle;
    }
}

void PlayerMovement::Jump() {
    if (!runtime().model<engine::InputModel>().touch().buttonPressed(JumpInput)) {
        return;
    }
    // Two routines at once would add their lifts. A jump ends only when its routine resumes and
    // finds the ground, so the controller can be grounded here while the routine is still running.
    if (runtime().routines().running(jump_)) {
        return;
    }
    jump_ = startRoutine(PerformJumpRoutine());
}

engine::Routine PlayerMovement::PerformJumpRoutine() {
    if (_audioSource) {
        playRandom(JumpSounds);
    }
    float jumpSpeed = JumpForce;
    for (;;) {
        const float dt = runtime().clock().deltaTime();
        characterController->move({0.0f, jumpSpeed * dt, 0.0f});
        // The lift loses 1 unit a second for each second: a JumpForce of 5 at 0.02 s a frame moves
        // 0.1, then 0.0996.
        jumpSpeed -= dt;
        // The first lift and a frame's wait come before the ground test; testing at the top of the
        // loop would end the jump on the ground it starts from.
        co_await engine::nextFrame();
        if (characterController->isGrounded()) {
            if (_audioSource) {
                playRandom(LandSounds);
            }
            co_return;
        }
    }
}

void PlayerMovement::PlayFootstepSounds() {
    // footstep_et is kept, not zeroed, so the next walk resumes the partly elapsed gap.
    if (playerStates == PlayerStates::Idle || playerStates == PlayerStates::Jumping) {
        return;
    }
    if (footstep_et < _footstepDelay) {
        footstep_et += runtime().clock().deltaTime();
    }
    // Tested after the addition, so a step sounds in the frame that completes the gap, or at once
    // when a change to running shortens the delay below the time already counted.
    if (footstep_et >= _footstepDelay) {
        footstep_et = 0.0f;
        playRandom(FootstepSounds);
    }
}

bool PlayerMovement::onGround() {
    return runtime()
        .model<engine::PhysicsWorld>()
        .raycast(FootLocation->transform().position(), {0.0f, -1.0f, 0.0f}, kGroundProbe)
        .has_value();
}

void PlayerMovement::playRandom(const std::vector<engine::AssetRef<engine::AudioClip>>& sounds) {
    // An empty list is allowed and stays silent; without this return the pick would index into
    // nothing.
    if (sounds.empty()) {
        return;
    }
    const int pick = runtime().random().range(0, static_cast<int>(sounds.size()));
    _audioSource->playOneShot(sounds[static_cast<size_t>(pick)]);
}

void PlayerMovement::describe(engine::KindRegistry& registry) {
    registry.add<PlayerMovement>("PlayerMovement")
        .field("playerStates", &PlayerMovement::playerStates,
               {"Idle", "Walking", "Running", "Jumping"})
        .field("HorizontalInput", &PlayerMovement::HorizontalInput)
        .field("VerticalInput", &PlayerMovement::VerticalInput)
        .field("RunInput", &PlayerMovement::RunInput)
        .field("JumpInput", &PlayerMovement::JumpInput)
        .field("walkSpeed", &PlayerMovement::walkSpeed)
        .field("runSpeed", &PlayerMovement::runSpeed)
        .field("JumpForce", &PlayerMovement::JumpForce)
        .field("FootLocation", &PlayerMovement::FootLocation)
        .field("FootstepSounds", &PlayerMovement::FootstepSounds)
        .field("JumpSounds", &PlayerMovement::JumpSounds)
        .field("LandSounds", &PlayerMovement::LandSounds)
        .field("characterController", &PlayerMovement::characterController)
        .property("_footstepDelay", [](const PlayerMovement& m) { return m._footstepDelay; })
        .property("footstep_et", [](const PlayerMovement& m) { return m.footstep_et; })
        .op("HandlePlayerControls", &PlayerMovement::HandlePlayerControls)
        .op("PlayFootstepSounds", &PlayerMovement::PlayFootstepSounds)
        .op("Jump", &PlayerMovement::Jump)
        .op("PerformJumpRoutine", &PlayerMovement::PerformJumpRoutine);
}

} // namespace game
