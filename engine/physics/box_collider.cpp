#include "engine/physics/box_collider.h"

#include "engine/core/vector_maths.h"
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
    const glm::mat4& m = transform().localToWorld();
    const glm::vec3 centre = transformAffine(m, center);
    const glm::vec3 half = absComponents(size) * 0.5f;
    const glm::vec3 reach = absComponents(glm::vec3(m[0])) * half.x +
                            absComponents(glm::vec3(m[1])) * half.y +
                            absComponents(glm::vec3(m[2])) * half.z;
    return {centre - reach, centre + reach};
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

} // namespace engine
