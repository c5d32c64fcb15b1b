#pragma once
// Slides its object at a constant velocity, in world units a second in world space.

#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace game {

class Movement : public engine::Component {
public:
    glm::vec3 movementVector{0.0f};

    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
