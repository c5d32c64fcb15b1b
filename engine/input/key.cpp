/*
 * Converts keys and mouse buttons to their names and back through two tables indexed by the enum's
 * value, so each table must keep the order of its enum.
 */
#include "engine/input/key.h"

#include <array>

namespace engine {

namespace {

// In the order of Key.
constexpr std::array<std::string_view, kKeyCount> kKeyNames{
    // clang-format off
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Up", "Down", "Left", "Right",
    // clang-format on
};
// Too few names would leave empty strings at the end and fail this check; too many would not
// compile. Two names swapped in the middle would still pass.
static_assert(kKeyNames.back() == "Right", "a name for every key, in the order of Key");

constexpr std::array<std::string_view, kMouseButtonCount> kMouseButtonNames{"Left", "Right",
                                                                            "Middle"};

} // namespace

// The key is used as an index without a range check, so it must be one of the enumerators.
std::string_view keyName(Key key) {
    return kKeyNames[static_cast<std::size_t>(key)];
}

// Compares exact spelling, case included: "A" gives Key::A, while "a" gives nullopt.
std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

std::string_view mouseButtonName(MouseButton button) {
    return kMouseButtonNames[static_cast<std::size_t>(button)];
}

std::optional<MouseButton> mouseButtonFromName(std::string_view name) {
    for (std::size_t i = 0; i < kMouseButtonNames.size(); ++i) {
        if (kMouseButtonNames[i] == name) {
            return static_cast<MouseButton>(i);
        }
    }
    return std::nullopt;
}

} // namespace engine
