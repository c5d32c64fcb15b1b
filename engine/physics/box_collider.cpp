#include "engine/physics/box_collider.h"

#include "engine/scene/scene_object.h"

namespace engine {

Shape BoxCollider::worldShape() const {
    const Transform& t = transform();
    const glm::mat4& m = t.localToWorld();
    const glm::vec3 scale{glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                          glm::length(glm::vec3(m[2]))};
    return Box{glm::vec3(m * glm::vec4(center, 1.0f)), glm::abs(size * scale) * 0.5f, t.rotation()};
}

} // namespace engine
