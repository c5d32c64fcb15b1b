#pragma once
// The convoy: sets the speed of all its cars' path movers at once and stops them for good. While
// any convoy has been stopped, the per-runtime flag `StopWheels` holds every wheel still.

#include "engine/path/path_mover.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {
class Runtime;
}

namespace game {

class Convey : public engine::Component {
public:
    // Path-mover speeds, in world units per second.
    static constexpr float kCruisingSpeed = 12.0f;
    static constexpr float kZoneSpeed = 7.0f;

    // The cars' path movers.
    std::vector<engine::Ref<engine::PathMover>> Mover;

    // Set when a convoy is stopped; every `Tyre` of the runtime stands still while it is set.
    static bool& StopWheels(engine::Runtime& runtime);

    // Every mover takes the zone speed while the controller's `isTurning` holds, else cruising.
    void isAttacked();
    // Stops every mover where it is, setting `StopWheels` as each one stops.
    void isVipKilled();
    void Stop();

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
