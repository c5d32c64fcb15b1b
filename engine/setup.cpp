#include "engine/setup.h"

#include "engine/path/path_container.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace engine {

void registerEngineKinds(KindRegistry& registry) {
    registerPhysicsKinds(registry);
    registerPathKinds(registry);
}

void installHeadlessModels(Runtime& runtime, const HeadlessOptions& /*options*/) {
    // One line a model folder, in frame order: physics, input, UI, rendering, audio, services.
    runtime.addModel(std::make_unique<PhysicsWorld>(runtime));
}

} // namespace engine
