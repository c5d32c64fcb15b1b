/*
 * Takes the memory size, in megabytes, from the shared system reader.
 */
#include "engine/platform/desktop/desktop_device.h"

#include "engine/services/system_memory.h"

namespace engine {

int DesktopDevice::systemMemoryMb() {
    return readSystemMemoryMb();
}

} // namespace engine
