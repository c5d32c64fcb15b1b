#pragma once
// The template screens' device set-up, once per creation of its object: the screen stays awake
// from then on, and after `waitTime` seconds of game time the frame rate is aimed at 60, vertical
// sync is switched off and a quality level picked from the memory size is stored under "Quality"
// and applied. It overwrites the player's choice, so only the splash carries one.
//
//   memory (MB)          level
//   above 3500           3
//   above 2500 to 3500   2
//   above 1500 to 2500   1
//   exactly 1500         none: nothing is stored or set
//   below 1500           0

#include "engine/scene/component.h"

#include <optional>

namespace game {

class ToolKit_Optimizer : public engine::Component {
public:
    static constexpr int kTargetFrameRate = 60;

    float waitTime = 0.0F;

    void onCreate() override;

    engine::Routine wait();

    static void describe(engine::KindRegistry& registry);
};

std::optional<int> toolkitQualityForMemory(int memoryMb);

} // namespace game
