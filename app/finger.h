#pragma once
// A finger on a button, for the autoplayers that press UI buttons as a person would.

namespace engine {
class Button;
class Runtime;
class UiModel;
} // namespace engine

namespace app {

// Whether a finger on the button's centre would press it now: it is active, enabled and
// interactable, and the hit test there lands on it (no fade, ad or panel over it).
bool pressable(engine::UiModel& ui, const engine::Button& button);

// A press and release at the button's centre through the input model, which hit-tests the press
// again, as a finger's would be.
void click(engine::Runtime& runtime, const engine::Button& button);

} // namespace app
