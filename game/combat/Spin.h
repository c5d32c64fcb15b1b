#pragma once
// A turn by a fixed step about one of an object's own axes, for what turns by the same step every
// frame (wheels, rotors): the same turn as Transform::rotate(axis, degrees, Space::Self), with the
// quaternion worked out once rather than in every frame.

#include "engine/scene/transform.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

class Spin {
public:
    Spin(glm::vec3 axis, float degrees)
        : turn_(glm::angleAxis(glm::radians(degrees), glm::normalize(axis))) {}

    void apply(engine::Transform& transform) const {
        glm::quat turned = transform.localRotation() * turn_;
        // A product of unit quaternions is of unit length but for rounding; a step of Newton's
        // method for 1/|q| takes that back to within rounding, with no square root or division.
        turned *= 1.5f - 0.5f * glm::dot(turned, turned);
        transform.setLocalRotationUnit(turned);
    }

private:
    glm::quat turn_;
};

} // namespace game
