#include "engine/input/input_setup.h"

#include "engine/input/headless_input.h"
#include "engine/setup.h"

namespace engine {

void installHeadlessInput(Runtime& runtime, const HeadlessOptions& options) {
    runtime.addModel(std::make_unique<InputModel>(
        runtime, std::make_unique<HeadlessInput>(runtime, options.inputScript)));
}

} // namespace engine
