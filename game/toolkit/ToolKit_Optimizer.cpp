/*
 * Applies device settings in two stages, one at creation and one in a routine that starts there
 * and acts after its delay. The memory thresholds sit in a free function that touches no device.
 * Its result decides whether the routine goes on to store and apply a level.
 */
#include "game/toolkit/ToolKit_Optimizer.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "game/common/StoredKeys.h"

namespace game {

std::optional<int> toolkitQualityForMemory(int memoryMb) {
    if (memoryMb > 3500) {
        return 3;
    }
    if (memoryMb > 2500) {
        return 2;
    }
    if (memoryMb > 1500) {
        return 1;
    }
    if (memoryMb < 1500) {
        return 0;
    }
    return std::nullopt;
}

void ToolKit_Optimizer::onCreate() {
    runtime().model<engine::DeviceServices>().setSleepTimeout(engine::DeviceServices::kNeverSleep);
    startRoutine(wait());
}

engine::Routine ToolKit_Optimizer::wait() {
    co_await engine::seconds(waitTime);
    auto& device = runtime().model<engine::DeviceServices>();
    device.setTargetFrameRate(kTargetFrameRate);
    device.setVSyncCount(0);
    const std::optional<int> level = toolkitQualityForMemory(device.systemMemoryMb());
    // Frame rate and vertical sync are already set by now, so leaving here skips only the quality
    // level.
    if (!level) {
        co_return;
    }
    keys::Quality.write(runtime().store(), *level);
    device.setQualityLevel(*level, true);
}

void ToolKit_Optimizer::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Optimizer>("ToolKit_Optimizer")
        .field("waitTime", &ToolKit_Optimizer::waitTime)
        .op("wait", &ToolKit_Optimizer::wait);
}

} // namespace game
