#pragma once
// A convoy wheel: spins a fixed step each frame about its own left axis, unless the convoy has
// been stopped (`Convey::StopWheels`).

#include "engine/scene/component.h"

namespace game {

class Tyre : public engine::Component {
public:
    // Degrees a frame, whatever the frame's length.
    static constexpr float kStepDegrees = 50.0f;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
