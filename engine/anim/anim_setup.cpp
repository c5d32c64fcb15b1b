/*
 * Puts animation into a runtime in two separate steps. The first gives the kind registry the
 * fields, operations and read-only properties of the two components. The second adds the
 * controller and timeline asset kinds and a model that owns the chosen backend; components later
 * find that backend through the runtime.
 */
#include "engine/anim/anim_setup.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/headless_animation.h"
#include "engine/anim/timeline_player.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace engine {

void registerAnimKinds(KindRegistry& registry) {
    registry.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .op("setBool", &Animator::setBool)
        .op("setTrigger", &Animator::setTrigger)
        .op("resetTrigger", &Animator::resetTrigger)
        .op("setController", &Animator::setController)
        .property("parameters", [](const Animator& a) { return a.parameterValues(); });
    registry.add<TimelinePlayer>("TimelinePlayer")
        .field("timeline", &TimelinePlayer::timeline)
        .field("bindings", &TimelinePlayer::bindings)
        .field("playOnActivate", &TimelinePlayer::playOnActivate)
        .field("delay", &TimelinePlayer::delay)
        .field("finished", &TimelinePlayer::finished)
        .op("play", &TimelinePlayer::play)
        .op("stop", &TimelinePlayer::stop)
        .op("skipToEnd", &TimelinePlayer::skipToEnd)
        .property("length", [](const TimelinePlayer& p) { return p.length(); })
        .property("time", [](const TimelinePlayer& p) { return p.time(); })
        .property("playing", [](const TimelinePlayer& p) { return p.isPlaying(); });
}

// Ownership of the backend passes to the model here, so later access goes through the model's
// backend().
void installAnimation(Runtime& runtime, std::unique_ptr<AnimationBackend> backend) {
    installControllerProvider(runtime);
    installTimelineProvider(runtime);
    runtime.addModel(std::make_unique<AnimationSystem>(std::move(backend)));
}

void installHeadlessAnimation(Runtime& runtime) {
    // The backend keeps a reference to this clock to stamp its record, so the clock must outlive
    // it.
    installAnimation(runtime, std::make_unique<HeadlessAnimation>(runtime.clock()));
}

} // namespace engine
