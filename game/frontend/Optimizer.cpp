/*
 * Applies the device settings once at start, with the quality level worked out from the memory
 * size.
 */
#include "game/frontend/Optimizer.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"

namespace game {

int qualityLevelForMemory(int memoryMb) {
    // The limits are tested from high to low and the first match decides, so their order matters.
    // Each limit is exclusive: 2500 is not above 2500 and gives level 1.
    if (memoryMb > 3500) {
        return 3;
    }
    if (memoryMb > 2500) {
        return 2;
    }
    if (memoryMb > 1500) {
        return 1;
    }
    return 0;
}

void Optimizer::onStart() {
    auto& device = runtime().model<engine::DeviceServices>();
    device.setSleepTimeout(engine::DeviceServices::kNeverSleep);
    device.setTargetFrameRate(kTargetFrameRate);
    device.setQualityLevel(qualityLevelForMemory(device.systemMemoryMb()), true);
}

void Optimizer::describe(engine::KindRegistry& registry) {
    registry.add<Optimizer>("Optimizer");
}

} // namespace game
