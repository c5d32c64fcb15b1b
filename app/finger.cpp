/*
 * Both functions work at the centre of the button's UI area, so the point that `pressable` tests
 * is the point that `click` presses.
 */
#include "app/finger.h"

#include "engine/input/input_model.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"

namespace app {

bool pressable(engine::UiModel& ui, const engine::Button& button) {
    if (!button.isActiveAndEnabled() || !button.interactable) {
        return false;
    }
    return ui.hitTest(engine::uiAreaOf(button.object()).centre()).handler == &button;
}

// This does not check `pressable` itself; with something over the button, the press goes to
// whatever is hit there.
void click(engine::Runtime& runtime, const engine::Button& button) {
    const glm::vec2 centre = engine::uiAreaOf(button.object()).centre();
    auto& input = runtime.model<engine::InputModel>();
    input.apply(engine::InputEvent::pointerDown(centre));
    input.apply(engine::InputEvent::pointerUp(centre));
}

} // namespace app
