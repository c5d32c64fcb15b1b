#pragma once
// The input's part of engine/setup: its kinds (the touch-input layer's on-screen controls), and
// its model with the headless backend, which plays the options' input script.

namespace engine {

class KindRegistry;
class Runtime;
struct HeadlessOptions;

void registerInputKinds(KindRegistry& registry);
void installHeadlessInput(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
