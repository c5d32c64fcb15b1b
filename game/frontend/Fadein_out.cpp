/*
 * Each enabling starts a routine that waits out the shown time and then switches the object off,
 * ready for the next showing.
 */
#include "game/frontend/Fadein_out.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace game {

void Fadein_out::onEnable() {
    startRoutine(OffScreen());
}

engine::Routine Fadein_out::OffScreen() {
    co_await engine::seconds(kShownSeconds);
    object().setActive(false);
}

void Fadein_out::describe(engine::KindRegistry& registry) {
    registry.add<Fadein_out>("Fadein_out").op("OffScreen", &Fadein_out::OffScreen);
}

} // namespace game
