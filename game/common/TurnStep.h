#pragma once
// The step every turning kind takes each frame: its object turns about its own axes by Euler
// angles in degrees, the same turn as Transform::rotate(degrees, Space::Self). The kinds differ
// only in their rule for the angles (a rate a second over the frame's time, or a fixed step a
// frame). The quaternion is worked out again only when the angles change, so a step that stays
// the same from frame to frame costs one product and a normalisation.

#include "engine/scene/transform.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

class TurnStep {
public:
    void apply(engine::Transform& transform, glm::vec3 degrees) {
        if (degrees != degrees_) {
            turn_ = engine::quatFromEuler(degrees);
            degrees_ = degrees;
        }
        transform.setLocalRotation(transform.localRotation() * turn_);
    }

private:
    glm::vec3 degrees_{0.0f};
    glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace game
