/*
 * Wires the engine's modules together through two independent entry points: one passes the kind
 * registry to each module in turn, the other fills a runtime with models. Neither keeps state of
 * its own; everything lands in the registry or runtime passed in.
 */
#include "engine/setup.h"

#include "engine/anim/anim_setup.h"
#include "engine/audio/audio_setup.h"
#include "engine/input/input_setup.h"
#include "engine/path/path_container.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_setup.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/sdk/sdk_setup.h"
#include "engine/services/services_setup.h"
#include "engine/ui/ui_setup.h"

namespace engine {

// A module's kinds reach the registry through its call here, so a new module with kinds needs a
// line of its own.
void registerEngineKinds(KindRegistry& registry) {
    registerPhysicsKinds(registry);
    registerPathKinds(registry);
    registerAnimKinds(registry);
    registerAudioKinds(registry);
    registerUiKinds(registry);
    registerInputKinds(registry);
    registerRenderKinds(registry);
}

void installHeadlessModels(Runtime& runtime, const HeadlessOptions& options) {
    // One line a model folder, in frame order: physics, input, UI, rendering, audio, services.
    runtime.addModel(std::make_unique<PhysicsWorld>(runtime));
    // The calls run in the order written, so moving a line changes the order in which models are
    // installed. Animation and audio take no options.
    installHeadlessInput(runtime, options);
    installHeadlessUi(runtime, options);
    installHeadlessRender(runtime, options);
    installHeadlessAnimation(runtime);
    installHeadlessAudio(runtime);
    installHeadlessServices(runtime, options);
    installLocalAdNetwork(runtime, options);
    installLocalAnalytics(runtime, options);
}

} // namespace engine
