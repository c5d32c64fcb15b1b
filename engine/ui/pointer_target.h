#pragma once
// A UI element the pointer can land on. The UI's hit test finds the topmost element under a
// point that takes the pointer; the press then goes to the first element that handles presses,
// looking from that element up through its parents (so the icon on a button presses the button).
// An element that takes the pointer but handles nothing (a panel's image) stops the press there:
// what lies below, UI or world, never sees it.
//
// Several pointers (the mouse and each finger) are down at once, each numbered 0..kPointerCount-1
// by its backend. Each pointer's press, drags and release go to the element its own press landed
// on, so a finger holding one button does not stop a tap on another. An element is held by one
// pointer at a time: a second pointer's press on an element already held lands on the UI (the
// world does not see it) but does nothing, and its release does nothing either.

#include "engine/scene/component.h"
#include "engine/ui/screen_rect.h"

#include <glm/glm.hpp>

namespace engine {

// How many pointers can be down at once: the mouse is pointer 0 (and an input script's default),
// fingers take the numbers above it; a pointer numbered past the last is not taken. The array of
// pointer states is this long, so following them costs no allocation.
inline constexpr int kPointerCount = 10;

class PointerTarget : public Component {
public:
    virtual bool takesPointer() const { return true; }
    virtual bool handlesPointer() const { return true; }
    // Screen pixels, origin at the lower left.
    virtual void pointerDown(glm::vec2 /*point*/) {}
    virtual void pointerDrag(glm::vec2 /*point*/) {}
    // `over`: whether the pointer goes up over this element (or one that passes its presses on).
    virtual void pointerUp(glm::vec2 /*point*/, bool /*over*/) {}

    ScreenRect area() const;
};

} // namespace engine
