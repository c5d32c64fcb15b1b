#pragma once
// Walks a character with the on-screen controls of the touch-input layer (its virtual axes and
// buttons, which a keyboard also feeds): every frame it reads the stick, moves the character
// controller on its object with gravity (no steering in the air), starts a jump when the jump
// button goes down on the ground, sets the state, then plays footsteps every 2 / speed seconds
// while it walks or runs. One jump routine runs at a time: a press on the frame of landing, while
// the last jump's routine has yet to see the ground, starts none. An empty sound list plays
// nothing when its sound is due.

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "game/walking/PlayerStates.h"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
class CharacterController;
} // namespace engine

namespace game {

class PlayerMovement : public engine::Component {
public:
    // How far below FootLocation the ground probe reaches.
    static constexpr float kGroundProbe = 0.1f;

    PlayerStates playerStates = PlayerStates::Idle;
    std::string HorizontalInput = "Horizontal";
    std::string VerticalInput = "Vertical";
    std::string RunInput = "Run";
    std::string JumpInput = "Jump";
    float walkSpeed = 0.0f;
    float runSpeed = 0.0f;
    float JumpForce = 0.0f;
    engine::Ref<engine::SceneObject> FootLocation;
    std::vector<engine::AssetRef<engine::AudioClip>> FootstepSounds;
    std::vector<engine::AssetRef<engine::AudioClip>> JumpSounds;
    std::vector<engine::AssetRef<engine::AudioClip>> LandSounds;
    engine::Ref<engine::CharacterController> characterController;
    float _footstepDelay = 0.0f;
    engine::Ref<engine::AudioSource> _audioSource;
    float footstep_et = 0.0f;

    void HandlePlayerControls();
    void PlayFootstepSounds();
    void Jump();
    engine::Routine PerformJumpRoutine();
    bool onGround();

    void onStart() override;
    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    void playRandom(const std::vector<engine::AssetRef<engine::AudioClip>>& sounds);

    engine::RoutineHandle jump_;
};

} // namespace game
