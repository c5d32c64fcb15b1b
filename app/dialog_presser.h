#pragma once
// Presses the gameplay controller's two "go on" buttons as a player would: the button under the
// objective dialog whose click calls the controller's `OK`, and the one under the complete screen
// whose click calls its `next`. At the end of each frame in which such a dialog is open, it clicks
// the centre of that button through the UI's hit test, and only when the hit test lands on that
// very button, so a full-screen ad or a popup over it only delays the press. It presses nothing
// else: no pause, restart, home or failed-dialog button.

#include "app/autoplay.h"
#include "engine/scene/handle.h"

#include <vector>

namespace engine {
class Button;
class SceneObject;
} // namespace engine

namespace app {

class DialogPresser : public Autoplayer {
public:
    // Without `pressNext` the complete dialog is left to another player (the menu player's home).
    explicit DialogPresser(bool pressNext = true) : pressNext_(pressNext) {}
    void afterFrame(engine::Runtime& runtime) override;

private:
    // Clicks the button under `dialog` whose click calls the controller's `operation`; false when
    // the dialog is closed or no such button is open to the pointer.
    bool press(engine::Runtime& runtime, const engine::Ref<engine::SceneObject>& dialog,
               const char* operation);

    // Reused every frame, so looking costs no allocation once it has grown.
    std::vector<engine::Button*> buttons_;
    bool pressNext_ = true;
};

} // namespace app
