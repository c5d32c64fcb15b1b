#pragma once
// One thing that happened at the input devices, as a backend reports it for a frame. A pointer
// is the mouse's left button (pointer 0) or a finger (see kPointerCount): its presses go to the UI
// first. Points are screen pixels from the lower-left corner.

#include "engine/input/key.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        // The right and middle buttons; the left one comes as pointer events.
        MouseDown,
        MouseUp,
        PointerDown,
        PointerUp,
        // The pointer moved to `point` (counts toward the mouse axes).
        PointerMove,
        // Movement without a position, as a locked cursor reports it: `point` is the change.
        MouseMotion,
        // A named axis takes `value` until it is set again.
        SetAxis,
        // A virtual button of the touch-input layer.
        VirtualButtonDown,
        VirtualButtonUp,
    };

    Type type = Type::KeyDown;
    Key key = Key::A;
    MouseButton button = MouseButton::Left;
    glm::vec2 point{0.0f};
    float value = 0.0f;
    // Which pointer a pointer event is about.
    int pointer = 0;
    std::string name;

    static InputEvent keyDown(Key k) { return withKey(Type::KeyDown, k); }
    static InputEvent keyUp(Key k) { return withKey(Type::KeyUp, k); }
    static InputEvent mouseDown(MouseButton b) { return withButton(Type::MouseDown, b); }
    static InputEvent mouseUp(MouseButton b) { return withButton(Type::MouseUp, b); }
    static InputEvent pointerDown(glm::vec2 p, int pointer = 0) {
        return at(Type::PointerDown, p, pointer);
    }
    static InputEvent pointerUp(glm::vec2 p, int pointer = 0) {
        return at(Type::PointerUp, p, pointer);
    }
    static InputEvent pointerMove(glm::vec2 p, int pointer = 0) {
        return at(Type::PointerMove, p, pointer);
    }
    static InputEvent mouseMotion(glm::vec2 delta) { return at(Type::MouseMotion, delta); }
    static InputEvent setAxis(std::string axis, float v) {
        InputEvent e = of(Type::SetAxis);
        e.name = std::move(axis);
        e.value = v;
        return e;
    }
    static InputEvent virtualButton(std::string button, bool down) {
        InputEvent e = of(down ? Type::VirtualButtonDown : Type::VirtualButtonUp);
        e.name = std::move(button);
        return e;
    }

private:
    static InputEvent of(Type t) {
        InputEvent e;
        e.type = t;
        return e;
    }
    static InputEvent withKey(Type t, Key k) {
        InputEvent e = of(t);
        e.key = k;
        return e;
    }
    static InputEvent withButton(Type t, MouseButton b) {
        InputEvent e = of(t);
        e.button = b;
        return e;
    }
    static InputEvent at(Type t, glm::vec2 p, int pointer = 0) {
        InputEvent e = of(t);
        e.point = p;
        e.pointer = pointer;
        return e;
    }
};

} // namespace engine
