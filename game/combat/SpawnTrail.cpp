/*
 * Makes a tracer for a shot and flies it as a routine. `fireTracer` checks the template, makes the
 * copy and starts `SpawnTrail` on the shooter. Inside that routine a keeper is responsible for the
 * tracer until it arrives, so an early end of the flight still cleans it up.
 */
#include "game/combat/SpawnTrail.h"

#include "engine/scene/runtime.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

// Destroys a tracer whose flight ended early, when the routine is dropped because its shooter
// went inactive or was destroyed; a flight that arrives hands the tracer to delayed destruction.
class TracerKeeper {
public:
    TracerKeeper(engine::Runtime& runtime, engine::Ref<engine::SceneObject> tracer)
        : runtime_(runtime), tracer_(std::move(tracer)) {}
    TracerKeeper(const TracerKeeper&) = delete;
    TracerKeeper& operator=(const TracerKeeper&) = delete;
    // Runs whenever the routine's frame goes, finished or not; a tracer already gone or due for
    // destruction is left alone.
    ~TracerKeeper() {
        engine::SceneObject* tracer = tracer_.get();
        if (!handedOver_ && tracer != nullptr && !tracer->destroyRequested()) {
            runtime_.destroy(*tracer);
        }
    }
    void handOver() { handedOver_ = true; }

private:
    engine::Runtime& runtime_;
    engine::Ref<engine::SceneObject> tracer_;
    bool handedOver_ = false;
};

} // namespace

// Takes its arguments by value, because they must live in the coroutine frame across each
// suspension.
engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint) {
    engine::Runtime& runtime = trail->runtime();
    const engine::Ref<engine::SceneObject> tracer = trail->object().ref();
    TracerKeeper keeper(runtime, tracer);
    const glm::vec3 start = tracer->transform().position();
    float progress = 0.0f;
    while (progress < 1.0f && trail->time > 0.0f) {
        tracer->transform().setPosition(start +
                                        (hitPoint - start) * std::clamp(progress, 0.0f, 1.0f));
        // With a trail time of 0.5 s and frames of 0.125 s this adds 0.25 a frame: the tracer
        // stands at the start, a quarter, half and three quarters of the way, then lands.
        progress += runtime.clock().deltaTime() / trail->time;
        co_await engine::nextFrame();
        // Something else (a scene swap) may have destroyed the tracer meanwhile.
        if (!trail) {
            co_return;
        }
    }
    tracer->transform().setPosition(hitPoint);
    runtime.destroy(*tracer, std::max(trail->time, 0.0f));
    // Keeps the keeper from cutting the fade short when the routine returns.
    keeper.handOver();
}

void fireTracer(engine::Component& shooter, const engine::AssetRef<engine::ObjectTemplate>& trail,
                const engine::Ref<engine::SceneObject>& at, glm::vec3 hitPoint) {
    if (!trail) {
        throw engine::MissingReference("BulletTrail: no tracer template is set");
    }
    engine::Runtime& runtime = shooter.runtime();
    const glm::vec3 from = at->transform().position();
    engine::SceneObject& copy =
        runtime.instantiate(*trail, from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    engine::TrailRenderer* renderer = copy.getInChildren<engine::TrailRenderer>(true);
    if (renderer == nullptr) {
        // The copy already exists in the scene, so it has to go before the throw.
        runtime.destroy(copy);
        throw engine::SceneDataError("BulletTrail: the template \"" + trail->name() +
                                     "\" has no TrailRenderer");
    }
    shooter.startRoutine(SpawnTrail(engine::refTo(*renderer), hitPoint));
}

} // namespace game
