#pragma once
// A box collider: `size` along the object's own axes, scaled with it.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};
    Shape worldShape() const override;

    static void describe(KindRegistry& registry);

protected:
    Aabb worldBounds() const override;
    void placeShape(Shape& shape) const override;

private:
    void place(Box& box) const;
};

} // namespace engine
