#pragma once
// Keys and mouse buttons, with the names input scripts and messages use for them: "A" to "Z",
// "0" to "9", "F1" to "F12", "Space", "Return", "Escape" (also the device's back key), "Tab",
// "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
// "Up", "Down", "Left", "Right"; mouse buttons "Left", "Right", "Middle".

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

enum class Key {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Up, Down, Left, Right,
    // clang-format on
};

// Right is the last key.
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Right) + 1;

// The device's back key.
inline constexpr Key kBackKey = Key::Escape;

enum class MouseButton { Left, Right, Middle };
inline constexpr std::size_t kMouseButtonCount = 3;

std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);
std::string_view mouseButtonName(MouseButton button);
std::optional<MouseButton> mouseButtonFromName(std::string_view name);

} // namespace engine
