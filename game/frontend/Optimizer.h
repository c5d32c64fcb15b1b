#pragma once
// At its start: keeps the screen awake, aims the frame rate at 60 and picks the graphics quality
// level from the device's memory size, applying the expensive changes at once. Nothing is stored.
//
//   memory (MB)          level
//   above 3500           3 (Ultra)
//   above 2500 to 3500   2 (High)
//   above 1500 to 2500   1 (Medium)
//   1500 and below       0 (Low)

#include "engine/scene/component.h"

namespace game {

class Optimizer : public engine::Component {
public:
    static constexpr int kTargetFrameRate = 60;

    void onStart() override;

    static void describe(engine::KindRegistry& registry);
};

// The quality level for a device with `memoryMb` megabytes of memory.
int qualityLevelForMemory(int memoryMb);

} // namespace game
