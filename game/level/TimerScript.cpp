/*
 * Registers the timer marker under its kind name, without fields.
 */
#include "game/level/TimerScript.h"

#include "engine/scene/kinds.h"

namespace game {

void TimerScript::describe(engine::KindRegistry& registry) {
    registry.add<TimerScript>("TimerScript");
}

} // namespace game
