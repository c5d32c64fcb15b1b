/*
 * Builds the sphere afresh from the transform at each call; scales count by size without sign, so
 * radius 0.5 under scales 1, -3 and 2 gives 1.5.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/core/vector_maths.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace engine {

Shape SphereCollider::worldShape() const {
    const Transform& t = transform();
    const glm::vec3 s = absComponents(t.lossyScale());
    return Sphere{t.transformPoint(center), radius * std::max({s.x, s.y, s.z})};
}

void SphereCollider::describe(KindRegistry& registry) {
    registry.add<SphereCollider>("SphereCollider")
        .inherits<Collider>()
        .field("radius", &SphereCollider::radius);
}

} // namespace engine
