#pragma once
// A template prop that turns about its own axes at `X`, `Y` and `Z` degrees a second of game time
// (one turn a frame, applied about z, then x, then y), so it stands still while the game is paused.

#include "engine/scene/component.h"
#include "game/common/TurnStep.h"

namespace game {

class Toolkit_Rotate : public engine::Component {
public:
    float X = 0.0F;
    float Y = 0.0F;
    float Z = 0.0F;

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);

private:
    TurnStep turn_;
};

} // namespace game
