/*
 * Maps a drag on a UI rectangle to two named axes of the touch layer, measured from where the
 * press landed.
 */
#include "engine/input/touch_stick.h"

#include "engine/input/input_model.h"
#include "engine/scene/kinds.h"
#include "engine/ui/canvas.h"

#include <algorithm>

namespace engine {

void TouchStick::onEnable() {
    TouchInput& touch = runtime().model<InputModel>().touch();
    touch.declareAxis(horizontalAxis);
    touch.declareAxis(verticalAxis);
}

void TouchStick::centre() {
    TouchInput& touch = runtime().model<InputModel>().touch();
    touch.setAxis(horizontalAxis, 0.0f);
    touch.setAxis(verticalAxis, 0.0f);
}

void TouchStick::pointerDown(glm::vec2 point) {
    origin_ = point;
}

void TouchStick::pointerDrag(glm::vec2 point) {
    const float reach = radius * uiScaleOf(object());
    // With radius 100 and a canvas scale of 2 the reach is 200, so a drag of 50 gives 0.25 and one
    // of 300 is clamped to 1. A reach of 0 reads as centred instead of dividing by it.
    const glm::vec2 offset = reach > 0.0f ? (point - origin_) / reach : glm::vec2(0.0f);
    TouchInput& touch = runtime().model<InputModel>().touch();
    touch.setAxis(horizontalAxis, std::clamp(offset.x, -1.0f, 1.0f));
    touch.setAxis(verticalAxis, std::clamp(offset.y, -1.0f, 1.0f));
}

void TouchStick::pointerUp(glm::vec2 /*point*/, bool /*over*/) {
    centre();
}

void TouchStick::describe(KindRegistry& registry) {
    registry.add<TouchStick>("TouchStick")
        .field("horizontalAxis", &TouchStick::horizontalAxis)
        .field("verticalAxis", &TouchStick::verticalAxis)
        .field("radius", &TouchStick::radius);
}

} // namespace engine
