/*
 * Asks for the object's rectangle at each call and stores nothing.
 */
#include "engine/ui/pointer_target.h"

#include "engine/ui/ui_rect.h"

namespace engine {

ScreenRect PointerTarget::area() const {
    return uiAreaOf(object());
}

} // namespace engine
