#pragma once
// A capsule collider: `height` end to end (caps included) along one of the object's axes.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    // 0: X, 1: Y, 2: Z.
    int direction = 1;
    Shape worldShape() const override;

    static void describe(KindRegistry& registry);
};

} // namespace engine
