#pragma once
// The destination's trigger volume: the VIP's car entering it stops the convoy and completes the
// level. Other objects that enter it are not its concern.

#include "engine/scene/component.h"
#include "game/combat/Convey.h"

namespace game {

class Destination : public engine::Component {
public:
    engine::Ref<game::Convey> Convey;

    // Asks the gameplay controller for the completed outcome.
    void GameComplete();

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
