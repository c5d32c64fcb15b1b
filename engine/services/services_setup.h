#pragma once
// The services' part of engine/setup: the model with the headless device.

#include <filesystem>

namespace engine {

class Runtime;

// The headless device, which the SDKs share.
struct DeviceOptions {
    bool offline = false;
    // 0: read the system's memory size.
    int memoryMb = 0;
    // The data directory, where the device's identifier and the analytics queue are kept; empty:
    // nothing is kept.
    std::filesystem::path dataDir;
};

void installHeadlessServices(Runtime& runtime, const DeviceOptions& options);

} // namespace engine
