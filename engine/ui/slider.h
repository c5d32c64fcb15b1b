#pragma once
// A slider of the UI: a value between a minimum and a maximum (either may be the larger), whole
// numbers only when asked. Setting a value that, once held in range, differs from the current one
// raises onValueChanged; setting the same value raises nothing. A press or drag on an
// interactable slider sets the value from where the pointer is across its rectangle, minimum at
// the left. The value given in a scene file is held in range without raising the event.

#include "engine/scene/field_types.h"
#include "engine/ui/pointer_target.h"

namespace engine {

class KindRegistry;

class Slider : public PointerTarget {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    SceneEvent onValueChanged;

    float value() const;
    void setValue(float value);
    // For set-up code that shows a stored value without reporting a change.
    void setValueWithoutEvent(float value);
    // 0 at the minimum, 1 at the maximum; 0 when both are equal.
    float normalizedValue() const;

    void pointerDown(glm::vec2 point) override;
    void pointerDrag(glm::vec2 point) override;
    void onCreate() override { value_ = held(value_); }

    static void describe(KindRegistry& registry);

private:
    float held(float value) const;

    float value_ = 0.0f;
};

} // namespace engine
