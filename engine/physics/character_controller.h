#pragma once
// A character controller: an upright capsule that walks through the physics world. move() takes
// the capsule by a displacement, sliding along solid boxes, spheres and capsules, standing on
// ground no steeper than the slope limit, stepping up ledges no higher than the step height and
// following the ground down as far. The controller is a solid collider of the physics world as
// well, so trigger volumes see it enter and leave like any collider, with its object's tag.
//
// The capsule stands on the object's world position plus `center`, along the world's up axis
// whatever the object's rotation and scale: a character turns inside it. Each move starts from the
// object's current place, so placing the object places the controller.

#include "engine/physics/collider.h"

#include <cstdint>
#include <vector>

namespace engine {

// What the last move touched; several at once combine as bits.
enum CollisionFlags : uint32_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

class CharacterController : public Collider {
public:
    // End to end, caps included; below twice the radius it is a sphere.
    float height = 2.0f;
    float radius = 0.5f;
    // Solid shapes are kept this far clear of the capsule; a surface within it is touched.
    float skinWidth = 0.08f;
    // The steepest ground it stands on, in degrees from level; steeper ground slides it off.
    float slopeLimit = 45.0f;
    // The highest ledge it steps onto, and the drop it follows down while it walks.
    float stepHeight = 0.3f;

    // Moves by `delta` (world units) and says what it touched.
    uint32_t move(glm::vec3 delta);
    // Moves at `velocity` (units per second) for the current step, with gravity: the vertical part
    // of `velocity` is ignored, and the fall speed grows by the gravity for every second off the
    // ground. Returns whether it stands on the ground afterwards.
    bool simpleMove(glm::vec3 velocity);

    // Whether the last move ended on the ground.
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    uint32_t collisionFlags() const { return flags_; }
    // The displacement of the last move over the step it was made in (0 in a step of no time).
    glm::vec3 velocity() const { return velocity_; }

    static constexpr float kGravity = 9.81f;

    Shape worldShape() const override;
    static void describe(KindRegistry& registry);

private:
    struct Obstacle {
        Collider* collider = nullptr;
        Shape shape;
    };
    struct Outcome {
        glm::vec3 position{0.0f};
        uint32_t flags = kCollidedNone;
    };

    Capsule capsuleAt(glm::vec3 position, float extraRadius) const;
    void gatherObstacles(glm::vec3 from, glm::vec3 delta);
    bool ignores(const Collider& other) const;
    // edgeTop: the highest a box's edge may lie (world y) and still be ground.
    Outcome slide(glm::vec3 from, glm::vec3 delta, float edgeTop) const;
    uint32_t pushOut(glm::vec3& position, float edgeTop) const;
    Outcome stepUp(glm::vec3 from, glm::vec3 delta, float edgeTop) const;
    Outcome followGroundDown(const Outcome& walked, float edgeTop) const;
    float groundUnder(glm::vec3 position) const;
    bool standsOn(const Penetration& p, float edgeTop) const;
    uint32_t touchOf(const Penetration& p, float edgeTop) const;
    float liftOffEdge(const Capsule& capsule, glm::vec3 edge) const;
    float walkableNormalY() const;

    uint32_t flags_ = kCollidedNone;
    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;
    std::vector<Collider*> near_;
    std::vector<Obstacle> obstacles_;
};

} // namespace engine
