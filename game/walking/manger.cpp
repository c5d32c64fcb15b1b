/*
 * Keeps one handle in the run's globals: onCreate stores the new component there, replacing the
 * handle of an earlier one, and instance gives callers whatever that handle resolves to.
 */
#include "game/walking/manger.h"

#include "engine/scene/globals.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"

namespace game {

namespace {
struct PublishedManger {
    using type = engine::Ref<manger>;
};
} // namespace

manger* manger::instance(engine::Runtime& runtime) {
    return runtime.globals().get<PublishedManger>().get();
}

void manger::onCreate() {
    runtime().globals().get<PublishedManger>() = engine::refTo(*this);
}

void manger::describe(engine::KindRegistry& registry) {
    registry.add<manger>("manger").field("DebugText", &manger::DebugText);
}

} // namespace game
