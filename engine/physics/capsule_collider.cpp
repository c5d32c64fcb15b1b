/*
 * Builds a capsule collider's world-space capsule from its fields and its object's transform, and
 * registers those fields by name.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/vector_maths.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

#include <algorithm>

namespace engine {

Shape CapsuleCollider::worldShape() const {
    const Transform& t = transform();
    const glm::vec3 s = absComponents(t.lossyScale());
    // Clamped because it indexes the scale below.
    const int axis = std::clamp(direction, 0, 2);
    const int across1 = (axis + 1) % 3;
    const int across2 = (axis + 2) % 3;
    // A capsule has one radius, so the larger cross scale wins: along Y, scale (1, 2, 3) triples
    // it.
    const float r = radius * std::max(s[across1], s[across2]);
    // Never shorter than its two caps, so a squashed capsule becomes a sphere.
    const float h = std::max(height * s[axis], 2.0f * r);
    return capsuleAlong(t.transformPoint(center), t.rotation(), static_cast<Axis>(axis), h, r);
}

void CapsuleCollider::describe(KindRegistry& registry) {
    registry.add<CapsuleCollider>("CapsuleCollider")
        .inherits<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

} // namespace engine
