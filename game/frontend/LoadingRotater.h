#pragma once
// A loading spinner: turns its object every frame by `X`, `Y` and `Z` degrees a second of scaled
// time about its own axes, so it stands still while the game is paused.

#include "engine/scene/component.h"
#include "game/common/TurnStep.h"

namespace game {

class LoadingRotater : public engine::Component {
public:
    // Degrees a second.
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    TurnStep turn_;
};

} // namespace game
