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
        transform.setLocalRotation(transform.localRotation() * turn_);
    }

private:
    glm::quat turn_;
};

} // namespace game
