/*
 * Records each opened address, tracing it too when tracing is on, and reports the memory size read
 * from the system.
 */
#include "engine/services/headless_device.h"

#include "engine/scene/runtime.h"
#include "engine/services/system_memory.h"

namespace engine {

void HeadlessDevice::openAddress(const std::string& address) {
    opened_.push_back(address);
    if (runtime_.trace().enabled()) {
        runtime_.trace().write("open_url", {{"url", address}});
    }
}

int HeadlessDevice::systemMemoryMb() {
    return readSystemMemoryMb();
}

} // namespace engine
