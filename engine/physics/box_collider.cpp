#include "engine/physics/box_collider.h"

#include "engine/scene/scene_object.h"

namespace engine {

Shape BoxCollider::worldShape() const {
    Box box;
    place(box);
    return box;
}

Aabb BoxCollider::placeShape(Shape& shape) const {
    Box* box = std::get_if<Box>(&shape);
    if (box == nullptr) {
        box = &shape.emplace<Box>();
    }
    place(*box);
    return bounds(*box);
}

void BoxCollider::place(Box& box) const {
    const Transform& t = transform();
    const glm::mat4& m = t.localToWorld();
    const glm::vec3 scale{glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                          glm::length(glm::vec3(m[2]))};
    box.centre = glm::vec3(m * glm::vec4(center, 1.0f));
    box.halfExtents = glm::abs(size * scale) * 0.5f;
    box.rotation = t.rotation();
}

} // namespace engine
