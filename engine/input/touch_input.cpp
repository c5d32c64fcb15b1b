/*
 * Keeps virtual axes and buttons by name and merges them with the platform's input at each read.
 * Controls write through the set, press and release calls, and game code asks by name. beginFrame
 * clears the pressed and released marks, so it has to run before a frame's new presses come in, or
 * they would be wiped before being read.
 */
#include "engine/input/touch_input.h"

#include "engine/core/log.h"
#include "engine/input/input_model.h"

#include <algorithm>
#include <array>
#include <optional>

namespace engine {

namespace {

// The keys that make a platform button: one, or two for "Run" (either Shift).
std::array<std::optional<Key>, 2> platformButtonKeys(std::string_view name) {
    if (name == "Jump") {
        return {Key::Space};
    }
    if (name == "Run") {
        return {Key::LeftShift, Key::RightShift};
    }
    if (name == "Submit") {
        return {Key::Return};
    }
    if (name == "Cancel") {
        return {Key::Escape};
    }
    // Slots fill from the front, so an empty first slot means the name has no platform keys;
    // virtualButton relies on that.
    return {};
}

template <class Test> bool anyKey(std::string_view name, Test test) {
    return std::ranges::any_of(platformButtonKeys(name),
                               [&](std::optional<Key> key) { return key && test(*key); });
}

} // namespace

const TouchInput::ButtonState* TouchInput::virtualButton(std::string_view name) {
    const auto it = buttons_.find(name);
    const bool known = it != buttons_.end();
    // Names read every frame would log every frame without reported_.
    if (!known && !platformButtonKeys(name)[0] && !reported_.contains(name)) {
        reported_.emplace(name);
        log_.warning("touch input: no control declares a button '" + std::string(name) +
                     "'; it reads as up");
    }
    return known ? &it->second : nullptr;
}

float TouchInput::axis(std::string_view name) {
    const auto it = axes_.find(name);
    // A stick pushed to 0.3 replaces the platform's value rather than adding to it; at exactly 0
    // the platform shows through.
    if (it != axes_.end() && it->second != 0.0f) {
        return it->second;
    }
    if (it != axes_.end() && !platform_.hasAxis(name)) {
        return 0.0f;
    }
    return platform_.axis(name);
}

bool TouchInput::button(std::string_view name) {
    const ButtonState* v = virtualButton(name);
    return (v != nullptr && v->held) ||
           anyKey(name, [this](Key k) { return platform_.keyHeld(k); });
}

bool TouchInput::buttonPressed(std::string_view name) {
    const ButtonState* v = virtualButton(name);
    return (v != nullptr && v->pressed) ||
           anyKey(name, [this](Key k) { return platform_.keyPressed(k); });
}

bool TouchInput::buttonReleased(std::string_view name) {
    const ButtonState* v = virtualButton(name);
    return (v != nullptr && v->released) ||
           anyKey(name, [this](Key k) { return platform_.keyReleased(k); });
}

void TouchInput::setAxis(std::string_view name, float value) {
    if (auto it = axes_.find(name); it != axes_.end()) {
        it->second = value;
    } else {
        axes_.emplace(std::string(name), value);
    }
}

void TouchInput::declareAxis(std::string_view name) {
    if (!axes_.contains(name)) {
        axes_.emplace(std::string(name), 0.0f);
    }
}

void TouchInput::declareButton(std::string_view name) {
    if (!buttons_.contains(name)) {
        buttons_.emplace(std::string(name), ButtonState{});
    }
}

void TouchInput::pressButton(std::string_view name) {
    declareButton(name);
    ButtonState& b = buttons_.find(name)->second;
    // Presses are not counted: a second one while held changes nothing, and a single release ends
    // the hold.
    if (!b.held) {
        b.held = true;
        b.pressed = true;
    }
}

void TouchInput::releaseButton(std::string_view name) {
    declareButton(name);
    ButtonState& b = buttons_.find(name)->second;
    // A tap that starts and ends within one frame leaves held false but both pressed and released
    // set, so readers still see it.
    if (b.held) {
        b.held = false;
        b.released = true;
    }
}

void TouchInput::lockCursor(bool locked) {
    platform_.setCursorLocked(locked);
}

bool TouchInput::cursorLocked() const {
    return platform_.cursorLocked();
}

void TouchInput::beginFrame() {
    for (auto& [name, state] : buttons_) {
        state.pressed = false;
        state.released = false;
    }
}

} // namespace engine
