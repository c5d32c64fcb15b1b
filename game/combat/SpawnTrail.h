#pragma once
// Tracers: the bullet trail that the gun, enemy cars and helicopters draw to what their shot hit.
// A tracer is a copy of a template that carries a TrailRenderer. It flies from where it was made
// to the hit point in one trail time (the renderer's `time`) of scaled time, one step a frame,
// and is destroyed once a second trail time has passed, while its trail fades. So each shot's
// tracer lives twice its trail time.
//
// The flight is a routine of the component that fired: if that component's object goes inactive
// or is destroyed during the flight, the tracer is destroyed with the routine rather than left
// hanging in mid-air.

#include "engine/data/object_template.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"

#include <glm/glm.hpp>

namespace game {

// The flight of one tracer, `trail`, from its current position to `hitPoint`. A trail time of 0
// or less puts the tracer at the hit point at once.
engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint);

// A shot's tracer: copies `trail` at the position of `at`, unrotated, and starts its flight to
// `hitPoint` on `shooter`. Throws MissingReference when `trail` or `at` is not set, and
// SceneDataError (naming the template) when the template has no TrailRenderer.
void fireTracer(engine::Component& shooter, const engine::AssetRef<engine::ObjectTemplate>& trail,
                const engine::Ref<engine::SceneObject>& at, glm::vec3 hitPoint);

} // namespace game
