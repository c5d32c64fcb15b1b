#pragma once
// Asks for 60 frames a second at start.

#include "engine/scene/component.h"

namespace game {

class GameManager : public engine::Component {
public:
    static constexpr int kTargetFrameRate = 60;

    void onStart() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
