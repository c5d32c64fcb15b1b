#pragma once
// A speed zone's trigger volume: the convoy slows to the zone speed when its lead car ("FirstCar")
// enters and takes the cruising speed again when its last car ("LastCar") has left.

#include "engine/scene/component.h"
#include "game/combat/Convey.h"

namespace game {

class SpeedManager : public engine::Component {
public:
    engine::Ref<game::Convey> Convey;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerLeave(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
