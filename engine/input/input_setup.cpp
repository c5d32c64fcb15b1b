/*
 * Connects input to the rest of the engine: it registers the on-screen controls with their named
 * fields, and adds an InputModel driven by a scripted backend.
 */
#include "engine/input/input_setup.h"

#include "engine/input/headless_input.h"
#include "engine/input/touch_button.h"
#include "engine/input/touch_stick.h"
#include "engine/scene/kinds.h"
#include "engine/setup.h"

namespace engine {

void registerInputKinds(KindRegistry& registry) {
    registry.add<TouchButton>("TouchButton").field("button", &TouchButton::button);
    registry.add<TouchStick>("TouchStick")
        .field("horizontalAxis", &TouchStick::horizontalAxis)
        .field("verticalAxis", &TouchStick::verticalAxis)
        .field("radius", &TouchStick::radius);
}

void installHeadlessInput(Runtime& runtime, const HeadlessOptions& options) {
    // The model takes ownership of the HeadlessInput, and the runtime is handed ownership of the
    // model.
    runtime.addModel(std::make_unique<InputModel>(
        runtime, std::make_unique<HeadlessInput>(runtime, options.inputScript)));
}

} // namespace engine
