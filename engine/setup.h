#pragma once
// Puts the engine together: every engine component kind described to the registry, and the
// engine's models installed in a runtime with their headless backends. The app, the tests and the
// benchmarks all start here, so a run and a test see the same engine.

#include "engine/sdk/ad_settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class InputScript;
class KindRegistry;
class Runtime;

// Options of the headless backends (from the command line in a run; defaults in tests).
struct HeadlessOptions {
    int screenWidth = 1280;
    int screenHeight = 720;
    // The safe area, in pixels from the lower-left corner; a width of 0 means the full screen.
    int safeX = 0;
    int safeY = 0;
    int safeWidth = 0;
    int safeHeight = 0;
    bool offline = false;
    // 0: read the system's memory size.
    int memoryMb = 0;
    // The data directory, where the device's identifier and the analytics queue are kept; empty:
    // nothing is kept.
    std::filesystem::path dataDir;
    // The input script the headless input plays; null: none.
    std::shared_ptr<const InputScript> inputScript;
    // Overrides of the ad network's settings in assets/ads.json.
    AdNetworkOverrides ads;
    // The analytics SDK's dependency check answers that the device lacks what it needs.
    bool analyticsUnavailable = false;
};

void registerEngineKinds(KindRegistry& registry);
void installHeadlessModels(Runtime& runtime, const HeadlessOptions& options = {});

} // namespace engine
