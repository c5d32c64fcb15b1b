#pragma once
// Puts the engine together: every engine component kind described to the registry, and the
// engine's models installed in a runtime with their headless backends. The app, the tests and the
// benchmarks all start here, so a run and a test see the same engine.

#include "engine/input/input_setup.h"
#include "engine/sdk/sdk_setup.h"
#include "engine/ui/ui_setup.h"

namespace engine {

class KindRegistry;
class Runtime;

// Options of the headless backends (from the command line in a run; defaults in tests): each
// model folder's own, the screen size shared by the UI and rendering, the device's by the
// services and the SDKs.
struct HeadlessOptions : UiOptions, InputOptions, SdkOptions {};

void registerEngineKinds(KindRegistry& registry);
void installHeadlessModels(Runtime& runtime, const HeadlessOptions& options = {});

} // namespace engine
