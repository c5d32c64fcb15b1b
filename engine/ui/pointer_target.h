#pragma once
// A UI element the pointer can land on. The UI's hit test finds the topmost element under a
// point that takes the pointer; the press then goes to the first element that handles presses,
// looking from that element up through its parents (so the icon on a button presses the button).
// An element that takes the pointer but handles nothing (a panel's image) stops the press there:
// what lies below, UI or world, never sees it.

#include "engine/scene/component.h"
#include "engine/ui/screen_rect.h"

#include <glm/glm.hpp>

namespace engine {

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
