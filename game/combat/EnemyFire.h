#pragma once
// The shot of an enemy car or a helicopter: a ray along its muzzle's forward axis, a tracer to the
// first solid hit, and damage to the VIP when what was hit is the VIP's car.

#include "engine/data/object_template.h"
#include "engine/scene/component.h"

namespace game {

void fireAtVip(engine::Component& shooter, const engine::SceneObject& muzzle,
               const engine::AssetRef<engine::ObjectTemplate>& trail,
               const engine::Ref<engine::SceneObject>& trailPoint, float damage);

} // namespace game
