/*
 * Adds the DeviceServices model on a headless backend that starts online unless the options say
 * offline, passing on data directory and memory size.
 */
#include "engine/services/services_setup.h"

#include "engine/scene/runtime.h"
#include "engine/services/headless_device.h"

namespace engine {

void installHeadlessServices(Runtime& runtime, const DeviceOptions& options) {
    runtime.addModel(std::make_unique<DeviceServices>(
        runtime, std::make_unique<HeadlessDevice>(runtime, !options.offline),
        ServicesOptions{options.dataDir, options.memoryMb}));
}

} // namespace engine
