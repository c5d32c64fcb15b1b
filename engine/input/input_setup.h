#pragma once
// The input's part of engine/setup: its model with the headless backend, which plays the options'
// input script.

namespace engine {

class Runtime;
struct HeadlessOptions;

void installHeadlessInput(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
