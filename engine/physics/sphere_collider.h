#pragma once
// A sphere collider: `radius`, scaled by the largest of the object's world scales.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Shape worldShape() const override;

    static void describe(KindRegistry& registry);
};

} // namespace engine
