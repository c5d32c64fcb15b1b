#pragma once
// The base of the collider kinds (box, sphere, capsule): a shape placed by its object's world
// transform and a local centre, on its object's layer, solid or a trigger volume. A collider
// belongs to the rigid body on its own object or, failing that, on its nearest ancestor.

#include "engine/physics/geometry.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

#include <glm/glm.hpp>

namespace engine {

class PhysicsWorld;
class RigidBody;

class Collider : public Component, private MoveTracker {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};

    // The shape in world space, from the object's current place.
    virtual Shape worldShape() const = 0;
    RigidBody* attachedBody() const;
    // The object a ray reports as hit: the rigid body's, else the collider's own.
    SceneObject& hitObject() const;

    void onEnable() override;
    void onDisable() override;

protected:
    // Puts the world shape in `shape` and returns its bounds: the physics world's refresh of a
    // moved collider, which a kind may do without building a shape to copy and inspect.
    virtual Aabb placeShape(Shape& shape) const;

private:
    friend class PhysicsWorld;
    uint32_t proxy_ = UINT32_MAX;
    uint32_t layerBit_ = 0;
    // Found when the collider enters the world and on each move.
    RigidBody* body_ = nullptr;
    SceneObject* bodyParent_ = nullptr;
    Shape shape_;
};

} // namespace engine
