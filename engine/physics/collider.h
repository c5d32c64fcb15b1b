#pragma once
// The base of the collider kinds (box, sphere, capsule): a shape placed by its object's world
// transform and a local centre, on its object's layer, solid or a trigger volume. A collider
// belongs to the rigid body on its own object or, failing that, on its nearest ancestor.
//
// The physics world takes a collider's bounds as it enters the world and whenever its object or
// an ancestor moves, and builds its exact shape from its fields when it first needs it: set the
// fields (`center`, a box's `size`) before the collider is enabled, or disable and enable it
// after changing them.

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

    static void describe(KindRegistry& registry);

protected:
    // The bounds of worldShape(), which a kind may give straight from the world matrix without
    // building the shape.
    virtual Aabb worldBounds() const;
    // Puts worldShape() in `shape`, which a kind may do in place rather than build one to copy.
    virtual void placeShape(Shape& shape) const;

private:
    friend class PhysicsWorld;
    uint32_t proxy_ = UINT32_MAX;
    uint32_t layerBit_ = 0;
    // Whether the world shape the physics world keeps for this collider is out of date. Most
    // colliders that move in a step meet nothing near enough to test exactly: a move only marks
    // the shape stale, and it is built from the object's place when first read. The place is
    // then still the one the world's bounds were taken from, since the world refreshes every
    // move before it reads a shape.
    bool shapeStale_ = true;
    // Found when the collider enters the world and on each move.
    RigidBody* body_ = nullptr;
    SceneObject* bodyParent_ = nullptr;
};

} // namespace engine
