/*
 * Gives a runtime its input model, backed by headless input that plays the options' script.
 */
#include "engine/input/input_setup.h"

#include "engine/input/headless_input.h"

namespace engine {

void installHeadlessInput(Runtime& runtime, const InputOptions& options) {
    runtime.addModel(std::make_unique<InputModel>(
        runtime, std::make_unique<HeadlessInput>(runtime, options.inputScript)));
}

} // namespace engine
