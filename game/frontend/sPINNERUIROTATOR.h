#pragma once
// A UI spinner: turns its object every frame by `X`, `Y` and `Z` degrees a second, all three
// scaled by `speed`, of scaled time about its own axes, so it stands still while the game is
// paused.

#include "engine/scene/component.h"

namespace game {

class sPINNERUIROTATOR : public engine::Component {
public:
    // Degrees a second, before `speed`.
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float speed = 0.0f;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
