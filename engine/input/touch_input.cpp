/*
 * Answers axis and button queries by combining on-screen controls with the platform's keyboard and
 * axes. Controls write named values into this layer, and queries consult those as well as the
 * InputModel it refers to. Names are declared on first use, and a button name known to neither
 * side is logged once. beginFrame() has to run before a frame's events, because it ends the
 * previous frame's edges.
 */
#include "engine/input/touch_input.h"

#include "engine/core/log.h"
#include "engine/input/input_model.h"

#include <optional>

namespace engine {

namespace {

// Gives the key that stands in for a button name, so that "Jump" also works from the Space key
// without any on-screen control.
std::optional<Key> platformButtonKey(std::string_view name) {
    if (name == "Jump") {
        return Key::Space;
    }
    if (name == "Run") {
        return Key::LeftShift;
    }
    if (name == "Submit") {
        return Key::Return;
    }
    if (name == "Cancel") {
        return Key::Escape;
    }
    return std::nullopt;
}

} // namespace

// Returns null when no control has declared the name. The warning is skipped for names with a
// platform key, since those can still read as down.
const TouchInput::ButtonState* TouchInput::virtualButton(std::string_view name) {
    const auto it = buttons_.find(name);
    const bool known = it != buttons_.end();
    if (!known && !platformButtonKey(name) && !reported_.contains(name)) {
        reported_.emplace(name);
        log_.warning("touch input: no control declares a button '" + std::string(name) +
                     "'; it reads as up");
    }
    return known ? &it->second : nullptr;
}

// A control's nonzero value wins; at zero the platform answers, so a resting stick on "Horizontal"
// still lets a held D give 1.
float TouchInput::axis(std::string_view name) {
    const auto it = axes_.find(name);
    if (it != axes_.end() && it->second != 0.0f) {
        return it->second;
    }
    // A declared axis that the platform lacks is simply at rest. Returning here keeps the platform
    // from logging it as unknown.
    if (it != axes_.end() && !platform_.hasAxis(name)) {
        return 0.0f;
    }
    return platform_.axis(name);
}

bool TouchInput::button(std::string_view name) {
    const ButtonState* v = virtualButton(name);
    const auto key = platformButtonKey(name);
    // Either source is enough, so the button stays held until both the control and the key are up.
    return (v != nullptr && v->held) || (key && platform_.keyHeld(*key));
}

bool TouchInput::buttonPressed(std::string_view name) {
    const ButtonState* v = virtualButton(name);
    const auto key = platformButtonKey(name);
    return (v != nullptr && v->pressed) || (key && platform_.keyPressed(*key));
}

bool TouchInput::buttonReleased(std::string_view name) {
    const ButtonState* v = virtualButton(name);
    const auto key = platformButtonKey(name);
    return (v != nullptr && v->released) || (key && platform_.keyReleased(*key));
}

void TouchInput::setAxis(std::string_view name, float value) {
    if (auto it = axes_.find(name); it != axes_.end()) {
        it->second = value;
    } else {
        axes_.emplace(std::string(name), value);
    }
}

// Leaves an existing value alone, so declaring an axis again does not reset it.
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
    // Declaring first guarantees that the find() below succeeds, even for a name no control has
    // announced.
    declareButton(name);
    ButtonState& b = buttons_.find(name)->second;
    if (!b.held) {
        b.held = true;
        b.pressed = true;
    }
}

void TouchInput::releaseButton(std::string_view name) {
    declareButton(name);
    ButtonState& b = buttons_.find(name)->second;
    // Releasing a button that is not held makes no released edge, so a repeated release is
    // harmless.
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
    // Clears the edges but not `held`, so a button kept down over several frames reads as pressed
    // in the first one only.
    for (auto& [name, state] : buttons_) {
        state.pressed = false;
        state.released = false;
    }
}

} // namespace engine
