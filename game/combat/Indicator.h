#pragma once
// A turning indicator: rotates its object by (`x`, `y`, `z`) degrees a frame, as Euler angles in
// its own space. The step is per frame, not per second.

#include "engine/scene/component.h"
#include "game/common/TurnStep.h"

namespace game {

class Indicator : public engine::Component {
public:
    // Degrees a frame about the object's own X, Y and Z axes.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    TurnStep turn_;
};

} // namespace game
