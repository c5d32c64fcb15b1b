/*
 * Applies one command to all the path movers in the list: a new speed or a stop. The speed follows
 * the controller's state at the moment of the call, so isAttacked has to be called again for a
 * change of isTurning to reach the cars.
 */
#include "game/combat/Convey.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/combat/LiveController.h"

namespace game {

namespace {
struct StopWheelsFlag {
    using type = bool;
};
} // namespace

bool& Convey::StopWheels(engine::Runtime& runtime) {
    return runtime.globals().get<StopWheelsFlag>();
}

void Convey::isAttacked() {
    const float speed = liveController(runtime()).isTurning ? kZoneSpeed : kCruisingSpeed;
    for (const auto& mover : Mover) {
        mover->changeSpeed(speed);
    }
}

void Convey::isVipKilled() {
    for (const auto& mover : Mover) {
        mover->stop();
        // Set inside the loop, so an empty Mover list leaves the flag as it was.
        StopWheels(runtime()) = true;
    }
}

void Convey::Stop() {
    isVipKilled();
}

void Convey::describe(engine::KindRegistry& registry) {
    registry.add<Convey>("Convey")
        .field("Mover", &Convey::Mover)
        .property("StopWheels", [](const Convey& c) { return Convey::StopWheels(c.runtime()); })
        .op("isAttacked", &Convey::isAttacked)
        .op("isVipKilled", &Convey::isVipKilled)
        .op("Stop", &Convey::Stop);
}

} // namespace game
