#pragma once
// An enemy car's detection volume: a trigger collider beside this component, usually on a child
// of the car. The VIP's car (tag "VIP") entering it sets the car on (`isDetected` and `canMove`)
// and `Move` to 11; leaving it stops the car's fire and sets `Move` to 12. Until the first
// detection the mover keeps its scene speed.

#include "engine/path/path_mover.h"
#include "engine/scene/component.h"
#include "game/combat/Enemy.h"

namespace game {

class VIPDetection : public engine::Component {
public:
    // Speeds set on `Move` while the VIP is inside, and after it has left.
    static constexpr float kSpeedInside = 11.0f;
    static constexpr float kSpeedAfter = 12.0f;

    engine::Ref<game::Enemy> Enemy;
    engine::Ref<engine::PathMover> Move;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerLeave(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
