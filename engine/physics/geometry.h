#pragma once
// The shapes of the collision layer, in world space, and the exact tests between them: world
// bounds, ray casts and overlaps. Pure math on values: no scene objects, no allocation. Colliders,
// trigger volumes and the ray casts that the game sees are built on top of these.
//
// Every shape is closed: touching counts as overlapping, and a ray that only grazes a surface hits
// it. A ray never hits a shape that its origin lies in or on, so a gun inside its own vehicle's
// collider still reaches its target.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <optional>
#include <variant>

namespace engine {

// For rays of unlimited length.
inline constexpr float kUnlimitedDistance = std::numeric_limits<float>::infinity();

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

struct Ray {
    glm::vec3 origin{0.0f};
    // Unit length, so that distances along the ray are world distances.
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

struct RayHit {
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    // Unit length, pointing out of the shape that was hit.
    glm::vec3 normal{0.0f};
};

// An oriented box: its local axes are the columns of the rotation.
struct Box {
    glm::vec3 centre{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Sphere {
    glm::vec3 centre{0.0f};
    float radius = 0.5f;
};

// The points within radius of the segment from a to b.
struct Capsule {
    glm::vec3 a{0.0f};
    glm::vec3 b{0.0f};
    float radius = 0.5f;
};

enum class Axis { X, Y, Z };

// A capsule as a designer sizes it: height is end to end, caps included, along a local axis of the
// rotation. A height below twice the radius leaves a sphere.
Capsule capsuleAlong(glm::vec3 centre, glm::quat rotation, Axis axis, float height, float radius);

// The solid half-space dot(normal, p) <= distance, normal of unit length: ground that nothing
// should fall through, rather than a two-sided sheet.
struct Plane {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
};

using Shape = std::variant<Box, Sphere, Capsule, Plane>;

// Inline: the broadphase calls it for every pair of proxies that share a cell.
inline bool overlaps(const Aabb& a, const Aabb& b) {
    return glm::all(glm::lessThanEqual(a.min, b.max)) && glm::all(glm::lessThanEqual(b.min, a.max));
}

Aabb bounds(const Box& box);
Aabb bounds(const Sphere& sphere);
Aabb bounds(const Capsule& capsule);
// Unbounded, except on the normal's axis when the normal is along a world axis.
Aabb bounds(const Plane& plane);
Aabb bounds(const Shape& shape);

// The first point where the ray enters the shape within maxDistance (kUnlimitedDistance for no
// limit). An origin inside the shape, or on its surface to within a few float steps at the
// origin's coordinates, gives no hit whatever the direction.
std::optional<RayHit> raycast(const Ray& ray, const Box& box, float maxDistance);
std::optional<RayHit> raycast(const Ray& ray, const Sphere& sphere, float maxDistance);
std::optional<RayHit> raycast(const Ray& ray, const Capsule& capsule, float maxDistance);
std::optional<RayHit> raycast(const Ray& ray, const Plane& plane, float maxDistance);
std::optional<RayHit> raycast(const Ray& ray, const Shape& shape, float maxDistance);

bool overlaps(const Box& a, const Box& b);
bool overlaps(const Box& box, const Sphere& sphere);
bool overlaps(const Box& box, const Capsule& capsule);
bool overlaps(const Sphere& a, const Sphere& b);
bool overlaps(const Sphere& sphere, const Capsule& capsule);
bool overlaps(const Capsule& a, const Capsule& b);
bool overlaps(const Plane& plane, const Box& box);
bool overlaps(const Plane& plane, const Sphere& sphere);
bool overlaps(const Plane& plane, const Capsule& capsule);
bool overlaps(const Plane& a, const Plane& b);
bool overlaps(const Shape& a, const Shape& b);

inline bool overlaps(const Sphere& sphere, const Box& box) {
    return overlaps(box, sphere);
}
inline bool overlaps(const Capsule& capsule, const Box& box) {
    return overlaps(box, capsule);
}
inline bool overlaps(const Capsule& capsule, const Sphere& sphere) {
    return overlaps(sphere, capsule);
}
inline bool overlaps(const Box& box, const Plane& plane) {
    return overlaps(plane, box);
}
inline bool overlaps(const Sphere& sphere, const Plane& plane) {
    return overlaps(plane, sphere);
}
inline bool overlaps(const Capsule& capsule, const Plane& plane) {
    return overlaps(plane, capsule);
}

// How far a capsule reaches into a shape, and the way out: moving the capsule by normal × depth
// leaves it touching the shape's surface. The normal has unit length and points from the shape
// towards the capsule; a capsule whose segment lies inside a box leaves through the nearest face.
struct Penetration {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float depth = 0.0f;
    // The shape's surface point nearest the capsule's segment.
    glm::vec3 point{0.0f};
    // Whether that point is on an edge or corner of a box, where the normal is no face's.
    bool edge = false;
};

// Nothing when the capsule and the shape are apart; touching gives a depth of 0.
std::optional<Penetration> penetration(const Capsule& capsule, const Shape& shape);

} // namespace engine
