#include "engine/physics/box_collider.h"

#include "engine/core/lanes.h"
#include "engine/core/vector_maths.h"
#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"

namespace engine {

Shape BoxCollider::worldShape() const {
    Box box;
    place(box);
    return box;
}

// The world matrix's columns are the box's axes with the scale on them, so its reach along a
// world axis is the sum of their components there, each times half the size along it: no
// rotation to work out, no square root.
Aabb BoxCollider::worldBounds() const {
    using lanes::Lanes;
    const glm::mat4& m = transform().localToWorld();
    const Lanes axis[3] = {lanes::load(m[0]), lanes::load(m[1]), lanes::load(m[2])};
    // transformAffine's sums, in its order.
    const Lanes centre =
        (axis[0] * center.x + axis[1] * center.y) + (axis[2] * center.z + lanes::load(m[3]));
    const glm::vec3 half = absComponents(size) * 0.5f;
    const Lanes reach =
        lanes::abs(axis[0]) * half.x + lanes::abs(axis[1]) * half.y + lanes::abs(axis[2]) * half.z;
    return {lanes::toVec3(centre - reach), lanes::toVec3(centre + reach)};
}

void BoxCollider::placeShape(Shape& shape) const {
    Box* box = std::get_if<Box>(&shape);
    if (box == nullptr) {
        box = &shape.emplace<Box>();
    }
    place(*box);
}

void BoxCollider::place(Box& box) const {
    const Transform& t = transform();
    const glm::mat4& m = t.localToWorld();
    const glm::vec3 scale{glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                          glm::length(glm::vec3(m[2]))};
    box.centre = transformAffine(m, center);
    box.halfExtents = absComponents(size * scale) * 0.5f;
    box.rotation = t.rotation();
}

void BoxCollider::describe(KindRegistry& registry) {
    registry.add<BoxCollider>("BoxCollider").inherits<Collider>().field("size", &BoxCollider::size);
}

} // namespace engine
