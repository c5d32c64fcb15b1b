/*
 * Registers the controller and timeline asset providers, then the animation model that takes
 * ownership of the backend; the headless variant follows the same path with a recording backend
 * that refers to the runtime's clock.
 */
#include "engine/anim/anim_setup.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/headless_animation.h"
#include "engine/anim/timeline.h"
#include "engine/scene/runtime.h"

namespace engine {

void installAnimation(Runtime& runtime, std::unique_ptr<AnimationBackend> backend) {
    installControllerProvider(runtime);
    installTimelineProvider(runtime);
    runtime.addModel(std::make_unique<AnimationSystem>(std::move(backend)));
}

void installHeadlessAnimation(Runtime& runtime) {
    installAnimation(runtime, std::make_unique<HeadlessAnimation>(runtime.clock()));
}

} // namespace engine
