/*
 * Keeps a number within a range whose ends may come in either order, and turns pointer positions
 * into such numbers. A press is handled as a drag, and a drag goes through setValue, so one path
 * decides whether the event is raised.
 */
#include "engine/ui/slider.h"

#include "engine/scene/kinds.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::held(float v) const {
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    // std::clamp would let NaN through, so it becomes the low end here.
    if (std::isnan(v)) {
        return low;
    }
    v = std::clamp(v, low, high);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const {
    return held(value_);
}

void Slider::setValue(float v) {
    const float next = held(v);
    // value() holds the stored number in the present range, so a change of minValue or maxValue
    // alone can leave value_ outside it; it is rewritten here without an event.
    if (next == value()) {
        value_ = next;
        return;
    }
    value_ = next;
    onValueChanged.raise();
}

void Slider::setValueWithoutEvent(float v) {
    value_ = held(v);
}

float Slider::normalizedValue() const {
    return minValue == maxValue ? 0.0f : (value() - minValue) / (maxValue - minValue);
}

void Slider::pointerDown(glm::vec2 point) {
    pointerDrag(point);
}

void Slider::pointerDrag(glm::vec2 point) {
    if (!interactable) {
        return;
    }
    const ScreenRect r = area();
    const float t = r.width > 0.0f ? std::clamp((point.x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    // With minValue 10 and maxValue 0, a quarter of the way across gives 10 + (0 - 10) * 0.25 =
    // 7.5.
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::describe(KindRegistry& registry) {
    registry.add<Slider>("Slider")
        .field("value", &Slider::value_)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("setValue", &Slider::setValue);
}

} // namespace engine
