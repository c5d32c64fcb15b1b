#include "engine/physics/box_collider.h"

#include "engine/scene/scene_object.h"

namespace engine {

Shape BoxCollider::worldShape() const {
    const Transform& t = transform();
    return Box{t.transformPoint(center), glm::abs(size * t.lossyScale()) * 0.5f, t.rotation()};
}

} // namespace engine
