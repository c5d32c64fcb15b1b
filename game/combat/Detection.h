#pragma once
// A helicopter's detection volume: a trigger collider beside this component. The VIP's car (tag
// "VIP") entering it lets the helicopter fire; leaving it stops the fire.

#include "engine/scene/component.h"
#include "game/combat/Helicopter.h"

namespace game {

class Detection : public engine::Component {
public:
    engine::Ref<Helicopter> Heli;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerLeave(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
