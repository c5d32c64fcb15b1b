#pragma once
// The input's part of engine/setup: its model with the headless backend, which plays the options'
// input script.

#include <memory>

namespace engine {

class InputScript;
class Runtime;

struct InputOptions {
    // The input script the headless input plays; null: none.
    std::shared_ptr<const InputScript> inputScript;
};

void installHeadlessInput(Runtime& runtime, const InputOptions& options);

} // namespace engine
