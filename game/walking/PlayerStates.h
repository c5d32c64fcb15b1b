#pragma once
// What a walking character is doing, as PlayerMovement sets it every frame.

namespace game {

enum class PlayerStates { Idle = 0, Walking = 1, Running = 2, Jumping = 3 };

} // namespace game
