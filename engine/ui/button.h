#pragma once
// A button of the UI. A press on it raises onPress, the release of that press raises onRelease
// (wherever the pointer then is), and a release over the same button completes a click, which
// raises onClick. A button that is not interactable still takes the pointer but raises nothing;
// one made non-interactable while held still raises its release. Each press, release and click
// writes a "call" line to the trace (operation "press", "release" or "click") before its event's
// calls run.

#include "engine/scene/field_types.h"
#include "engine/ui/pointer_target.h"

namespace engine {

class Button : public PointerTarget {
public:
    bool interactable = true;
    SceneEvent onPress;
    SceneEvent onRelease;
    SceneEvent onClick;

    bool pressed() const { return pressed_; }

    void pointerDown(glm::vec2 point) override;
    void pointerUp(glm::vec2 point, bool over) override;
    void onDisable() override { pressed_ = false; }

    static void describe(KindRegistry& registry);

private:
    bool pressed_ = false;
};

} // namespace engine
