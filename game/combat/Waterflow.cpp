/*
 * Looks the renderer up once at start, then sets the texture offset from the game clock every
 * frame.
 */
#include "game/combat/Waterflow.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace game {

void Waterflow::onStart() {
    rend = object().getRef<engine::MeshRenderer>();
    if (!rend) {
        log().warning(runtime().describe(*this) +
                      ": rend: the object has no MeshRenderer; the water does not flow");
    }
}

void Waterflow::onUpdate() {
    if (engine::MeshRenderer* renderer = rend.get()) {
        // Worked out from the total time, not added up, so a changed `scrollSpeed` makes the
        // texture jump: at 10 s, 0.5 gives 5 and 0.6 gives 6.
        const double offset = runtime().clock().time() * scrollSpeed;
        renderer->material().setTextureOffset({0.0f, static_cast<float>(offset)});
    }
}

void Waterflow::describe(engine::KindRegistry& registry) {
    registry.add<Waterflow>("Waterflow")
        .field("scrollSpeed", &Waterflow::scrollSpeed)
        .property("rend", [](const Waterflow& w) { return w.rend.alive(); });
}

} // namespace game
