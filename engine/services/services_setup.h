#pragma once
// The services' part of engine/setup: the model with the headless device.

namespace engine {

class Runtime;
struct HeadlessOptions;

void installHeadlessServices(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
