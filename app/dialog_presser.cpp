/*
 * Once per frame, this finds the gameplay controller, checks its dialogs for an open one and
 * queues a tap on the matching button. A button is recognised by what its click event calls, not
 * by its label or object name. Nothing is remembered between frames, so a press that was not
 * possible is simply tried again after the next one.
 */
#include "app/dialog_presser.h"

#include "engine/input/input_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/level/GameplayScript_Handler.h"

#include <cstring>

namespace app {

namespace {

// Both the operation's name and the component's type must match, so an `OK` on some other kind of
// component does not count.
bool clickCalls(const engine::Button& button, const char* operation) {
    for (const engine::EventCall& call : button.onClick.calls()) {
        if (call.operation != nullptr && std::strcmp(call.operation->name, operation) == 0 &&
            dynamic_cast<game::GameplayScript_Handler*>(call.component.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

void DialogPresser::afterFrame(engine::Runtime& runtime) {
    game::GameplayScript_Handler* controller = game::GameplayScript_Handler::gsh(runtime);
    if (controller == nullptr) {
        return;
    }
    // The complete screen is tried only if the first call pressed nothing, which keeps it to one
    // tap per frame.
    if (!press(runtime, controller->objDialoug, "OK") && pressNext_) {
        press(runtime, controller->completeScreen, "next");
    }
}

bool DialogPresser::press(engine::Runtime& runtime, const engine::Ref<engine::SceneObject>& dialog,
                          const char* operation) {
    const engine::SceneObject* open = dialog.get();
    if (open == nullptr || !open->activeInHierarchy()) {
        return false;
    }
    buttons_.clear();
    open->getAllInChildren(buttons_);
    for (engine::Button* button : buttons_) {
        if (!button->isActiveAndEnabled() || !button->interactable ||
            !clickCalls(*button, operation)) {
            continue;
        }
        const glm::vec2 centre = engine::uiAreaOf(button->object()).centre();
        // A covered button is passed over without ending the search, since a later one may also
        // match.
        if (runtime.model<engine::UiModel>().hitTest(centre).handler != button) {
            continue;
        }
        // Through the input model, which hit-tests the press again now, so it lands where a
        // finger would; the button sees the press and the click in the next frame's UI events.
        auto& input = runtime.model<engine::InputModel>();
        input.apply(engine::InputEvent::pointerDown(centre));
        input.apply(engine::InputEvent::pointerUp(centre));
        return true;
    }
    return false;
}

} // namespace app
