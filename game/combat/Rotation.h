#pragma once
// A spinning prop: turns its object by `speed` degrees a frame about its own Y axis. The step is
// per frame, not per second.

#include "engine/scene/component.h"
#include "game/common/TurnStep.h"

namespace game {

class Rotation : public engine::Component {
public:
    // Degrees a frame.
    float speed = 0.0f;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    TurnStep turn_;
};

} // namespace game
