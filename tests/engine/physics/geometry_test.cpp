/*
 * Checks ray casts, bounding boxes and overlap tests on boxes, spheres, capsules and half-space
 * planes. Shapes are described in a simple frame, moved into the world by a pose, and the float
 * results are then compared with double-precision answers worked out from the placed shape, so
 * rounding in the placing itself does not count as an error. Hand-built cases sit just either side
 * of a boundary such as a surface, an edge or a contact. Random cases follow, judged by
 * independent references: a signed distance sampled along each ray, and a search for a separating
 * direction between each pair of solids.
 */
#include "engine/physics/geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// Expected values are built from the shapes' own parameters in double precision: a point is put
// on a surface, and a ray is aimed at it from outside.

// [SECTION] Placing shapes

struct Pose {
    const char* name;
    glm::vec3 position;
    glm::quat rotation;
};

// The axis may have any length except zero, since it is normalized here; a zero axis would turn
// the whole quaternion into NaN.
glm::quat turn(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// Every case runs under each of these: near the world's origin and far out in a level.
const std::vector<Pose>& poses() {
    // The first number of a literal quaternion is its real part, so 1, 0, 0, 0 means no turn. The
    // last pose matters for precision: floats just above 1024 are about 1.2e-4 apart, so shapes
    // there are visibly rounded.
    static const std::vector<Pose> list{
        {"identity", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
        {"yaw 35", {1.5f, -2.0f, 3.25f}, turn(35.0f, {0.0f, 1.0f, 0.0f})},
        {"pitch 90", {-4.0f, 0.5f, 2.0f}, turn(90.0f, {1.0f, 0.0f, 0.0f})},
        {"oblique", {2.0f, 3.0f, -1.0f}, turn(63.0f, {1.0f, 2.0f, 3.0f})},
        {"far oblique", {-1040.25f, 12.5f, 980.75f}, turn(143.0f, {-0.3f, 0.8f, 0.5f})},
    };
    return list;
}

// Rotates about the origin first and adds the position afterwards, so the position is not itself
// turned. place() and the plane test rely on this same order.
glm::vec3 apply(const Pose& pose, glm::vec3 p) {
    return pose.position + pose.rotation * p;
}

// Moves a shape rigidly: centres and segment ends go through apply(), directions are only rotated,
// and sizes stay as they are. The pose's rotation multiplies from the left, so a box's own turn is
// applied before the pose's.
Shape place(const Shape& shape, const Pose& pose) {
    struct Placer {
        const Pose& pose;
        Shape operator()(const Box& b) const {
            return Box{apply(pose, b.centre), b.halfExtents, pose.rotation * b.rotation};
        }
        Shape operator()(const Sphere& s) const { return Sphere{apply(pose, s.centre), s.radius}; }
        Shape operator()(const Capsule& c) const {
            return Capsule{apply(pose, c.a), apply(pose, c.b), c.radius};
        }
        Shape operator()(const Plane& p) const {
            const glm::vec3 normal = pose.rotation * p.normal;
            // Points on the plane satisfy dot(normal, p) = distance, and moving them by the
            // position adds dot(normal, position) to that. With normal (0, 1, 0), distance 2 and
            // position (0, 3, 0), the new distance is 5.
            return Plane{normal, p.distance + glm::dot(normal, pose.position)};
        }
    };
    return std::visit(Placer{pose}, shape);
}

// Widens the quaternion before multiplying, so the rotation adds no float rounding of its own. The
// quaternion is still unit only to float precision, so a rotated unit vector may be off in length
// by a similar amount.
glm::dvec3 rotate(const glm::quat& q, glm::dvec3 v) {
    return glm::dquat(q) * v;
}

// Any two unit vectors perpendicular to n and to each other.
std::pair<glm::dvec3, glm::dvec3> tangents(glm::dvec3 n) {
    // The helper must not be nearly parallel to n, or the cross product would be close to zero.
    // Below 0.6 the x axis leaves a cross product longer than 0.8; otherwise |n.y| is at most 0.8,
    // so the y axis leaves one of at least 0.6.
    const glm::dvec3 helper = std::abs(n.x) < 0.6 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
    const glm::dvec3 t1 = glm::normalize(glm::cross(n, helper));
    return {t1, glm::cross(n, t1)};
}

// Where a ray from a float origin meets the tangent plane at a surface point: exact for flat faces
// and, this close to the point, to well below 1e-6 for curved ones.
double planeDistance(glm::vec3 origin, glm::vec3 direction, glm::dvec3 point, glm::dvec3 normal) {
    // For a ray heading in, both dot products are negative and the quotient is positive: from 6
    // units straight out, -6 / -1 gives 6. The direction must be of unit length for this to be a
    // distance, and must not be parallel to the plane.
    return glm::dot(point - glm::dvec3(origin), normal) / glm::dot(glm::dvec3(direction), normal);
}

void expectNear(glm::vec3 actual, glm::dvec3 expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// [SECTION] Surface points

struct SurfaceCase {
    const char* name;
    Shape shape;
    glm::dvec3 point;  // boxes: in box space
    glm::dvec3 normal; // in the shape's own frame
    double along = 0;  // capsules: where on the segment the normal starts, 0 at a and 1 at b
};

struct SurfacePoint {
    glm::dvec3 point;
    glm::dvec3 normal;
};

// Half extents, so the faces lie at x = ±1.5, y = ±0.5 and z = ±2.5; the box points in
// surfaceCases() are chosen to match and must change with them.
const Box kBox{{0.0f, 0.0f, 0.0f}, {1.5f, 0.5f, 2.5f}};
const Sphere kSphere{{0.0f, 0.0f, 0.0f}, 1.25f};
// The height includes both caps, so with radius 0.75 the inner segment is 5 - 1.5 = 3.5 long. The
// cap cases below depend on b being the end towards the positive axis.
const Capsule kUpright = capsuleAlong({0, 0, 0}, {1, 0, 0, 0}, Axis::Y, 5.0f, 0.75f);
const Capsule kLying = capsuleAlong({0.5f, 0, 0}, {1, 0, 0, 0}, Axis::X, 3.0f, 0.4f);

const std::vector<SurfaceCase>& surfaceCases() {
    // With 0.5 as the other component this makes a unit normal 30 degrees round the capsule's
    // side.
    const double c30 = std::cos(std::numbers::pi / 6);
    static const std::vector<SurfaceCase> list{
        {"box +x face", kBox, {1.5, 0.2, -1.0}, {1, 0, 0}},
        {"box -y face", kBox, {0.7, -0.5, 2.0}, {0, -1, 0}},
        {"box +z face near a corner", kBox, {1.45, 0.45, 2.5}, {0, 0, 1}},
        {"sphere", kSphere, {}, glm::normalize(glm::dvec3(1, 2, -2))},
        {"sphere underside", kSphere, {}, glm::normalize(glm::dvec3(-0.3, -1, 0.1))},
        {"capsule side", kUpright, {}, {c30, 0, 0.5}, 0.7},
        {"capsule side by its end", kUpright, {}, {-1, 0, 0}, 0.99},
        {"capsule top cap", kUpright, {}, glm::normalize(glm::dvec3(0.3, 1, -0.2)), 1.0},
        {"capsule bottom cap by its rim",
         kUpright,
         {},
         glm::normalize(glm::dvec3(1, -0.09, 0)),
         0.0},
        {"lying capsule side", kLying, {}, {0, 1, 0}, 0.5},
        {"lying capsule end cap", kLying, {}, glm::normalize(glm::dvec3(1, 0.4, 0.4)), 1.0},
    };
    return list;
}

// Gives the world-space point and outward normal of a case. It reads centre, ends and radius from
// the placed shape, not from the case, so the target lies on the surface that raycast() is really
// given. Only boxes use the case's point; for spheres and capsules the point follows from the
// normal and the radius.
SurfacePoint surfacePoint(const SurfaceCase& c, const Shape& placed, const Pose& pose) {
    if (const auto* box = std::get_if<Box>(&placed)) {
        return {glm::dvec3(box->centre) + rotate(box->rotation, c.point),
                rotate(box->rotation, c.normal)};
    }
    glm::dvec3 normal = glm::normalize(rotate(pose.rotation, c.normal));
    if (const auto* sphere = std::get_if<Sphere>(&placed)) {
        return {glm::dvec3(sphere->centre) + normal * double(sphere->radius), normal};
    }
    const auto& capsule = std::get<Capsule>(placed);
    const glm::dvec3 a{capsule.a};
    const glm::dvec3 axis = glm::dvec3(capsule.b) - a;
    // Strictly between the ends the surface is a cylinder, whose normal must be perpendicular to
    // the axis. The placed ends are rounded to float, which tilts the axis slightly, so any part
    // of the normal along it is removed. At exactly 0 or 1 the point is on a cap, where the normal
    // may lean along the axis and is kept.
    if (c.along > 0 && c.along < 1) {
        normal = glm::normalize(normal - axis * (glm::dot(normal, axis) / glm::dot(axis, axis)));
    }
    return {a + axis * c.along + normal * double(capsule.radius), normal};
}

// Straight in, and tilted 40 degrees two ways.
std::vector<glm::dvec3> approaches(glm::dvec3 normal) {
    const auto [t1, t2] = tangents(normal);
    const double c = std::cos(glm::radians(40.0));
    const double s = std::sin(glm::radians(40.0));
    // Each result is a unit vector, since c and s are the cosine and sine of one angle, and each
    // has a negative dot product with the normal, -1 or about -0.77, so it heads into the surface.
    return {-normal, -normal * c + t1 * s, -normal * c - t2 * s};
}

// [SECTION] Ray casts

TEST(Raycast, EntersAtTheSurfacePointItWasAimedAt) {
    for (const SurfaceCase& c : surfaceCases()) {
        for (const Pose& pose : poses()) {
            SCOPED_TRACE(std::string(c.name) + ", " + pose.name);
            const Shape shape = place(c.shape, pose);
            const SurfacePoint target = surfacePoint(c, shape, pose);
            for (const glm::dvec3 approach : approaches(target.normal)) {
                // The shapes here are convex and lie wholly behind the tangent plane at the
                // target, so a ray coming from the front of that plane cannot meet another part of
                // the shape first.
                const Ray ray{glm::vec3(target.point - approach * 6.0),
                              glm::vec3(glm::normalize(approach))};
                // The origin and direction have just been rounded to float, so the distance is
                // worked out again from the rounded ray instead of being taken as 6.
                const double expected =
                    planeDistance(ray.origin, ray.direction, target.point, target.normal);

                const std::optional<RayHit> hit = raycast(ray, shape, kUnlimitedDistance);
                ASSERT_TRUE(hit);
                EXPECT_NEAR(hit->distance, expected, 1e-4);
                expectNear(hit->point,
                           glm::dvec3(ray.origin) + glm::dvec3(ray.direction) * expected, 1e-4);
                expectNear(hit->normal, target.normal, 1e-4);

                // Brackets the distance limit: a limit a thousandth short of the surface must give
                // no hit, and one a thousandth beyond it must give one.
                EXPECT_FALSE(raycast(ray, shape, static_cast<float>(expected - 1e-3)));
                EXPECT_TRUE(raycast(ray, shape, static_cast<float>(expected + 1e-3)));
            }
        }
    }
}

TEST(Raycast, OriginInsideOrOnTheSurfaceNeverHits) {
    for (const SurfaceCase& c : surfaceCases()) {
        for (const Pose& pose : poses()) {
            SCOPED_TRACE(std::string(c.name) + ", " + pose.name);
            const Shape shape = place(c.shape, pose);
            const SurfacePoint target = surfacePoint(c, shape, pose);
            const glm::dvec3 tangent = tangents(target.normal).first;
            // Rounding to float may leave this point slightly outside the surface, most of all in
            // the far pose. The shape must still count it as a start on the surface and report
            // nothing, even for directions leading in.
            const glm::vec3 onSurface{target.point};
            // Straight in, straight out, along the surface, and slanting in at about 6 degrees
            // below the tangent.
            for (const glm::dvec3 direction : {-target.normal, target.normal, tangent,
                                               glm::normalize(tangent - target.normal * 0.1)}) {
                EXPECT_FALSE(
                    raycast(Ray{onSurface, glm::vec3(direction)}, shape, kUnlimitedDistance));
            }
            const Aabb box = bounds(shape);
            // The middle of the bounds is inside because a box, sphere or capsule is symmetric
            // about its centre. A plane could not be used here, as its bounds are not finite.
            const glm::vec3 inside = (box.min + box.max) * 0.5f;
            for (const glm::vec3 direction : {glm::vec3(1, 0, 0), glm::vec3(0, -1, 0),
                                              glm::vec3(0, 0, 1), glm::vec3(-0.6f, 0, 0.8f)}) {
                EXPECT_FALSE(raycast(Ray{inside, direction}, shape, kUnlimitedDistance));
            }
        }
    }
}

TEST(Raycast, OriginJustOutsideHitsOnlyWhenHeadingIn) {
    for (const SurfaceCase& c : surfaceCases()) {
        for (const Pose& pose : poses()) {
            SCOPED_TRACE(std::string(c.name) + ", " + pose.name);
            const Shape shape = place(c.shape, pose);
            const SurfacePoint target = surfacePoint(c, shape, pose);
            // A hundredth is far more than the float rounding of the position, even in the far
            // pose, so this origin is clearly outside. Together with the test above it limits how
            // much slack raycast() may allow at a surface.
            const glm::vec3 origin{target.point + target.normal * 0.01};

            const auto hit =
                raycast(Ray{origin, glm::vec3(-target.normal)}, shape, kUnlimitedDistance);
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->distance, 0.01, 1e-4);
            EXPECT_FALSE(raycast(Ray{origin, glm::vec3(target.normal)}, shape, kUnlimitedDistance));
        }
    }
}

TEST(Raycast, BoxEdgeIsResolvedToAThousandth) {
    // In box space: a ray skimming past the top edge of the -x face, and one cutting across the
    // edge diagonally. Either enters through the -x face or passes by.
    const glm::dvec3 h{kBox.halfExtents};
    // From the edge at x = -1.5, y = 0.5 this points to larger x and smaller y, which is into the
    // box.
    const glm::dvec3 inward = glm::normalize(glm::dvec3(1, -1, 0));
    struct EdgeCase {
        const char* name;
        glm::dvec3 passing; // the point of closest approach, for a ray that just passes the edge
        glm::dvec3 offset;  // the direction from there into the box
        glm::dvec3 direction;
    };
    // In the skimming case at depth 0.001 the ray runs at y = 0.499. It starts 10 back from x =
    // -0.5, at x = -10.5, and meets the -x face at -1.5 after 9 units. The cutting ray clips the
    // corner of the section, coming in through the -x face and leaving through the top.
    const std::vector<EdgeCase> cases{
        {"skimming", {-h.x + 1.0, h.y, 0.3}, {0, -1, 0}, {1, 0, 0}},
        {"cutting", {-h.x, h.y, 0.3}, inward, glm::normalize(glm::dvec3(1, 1, 0))},
    };
    for (const EdgeCase& c : cases) {
        for (const Pose& pose : poses()) {
            const Box box = std::get<Box>(place(kBox, pose));
            // The middle of the -x face stands in for the unknown entry point: planeDistance()
            // needs only some point of the face's plane.
            const glm::dvec3 facePoint =
                glm::dvec3(box.centre) + rotate(box.rotation, {-h.x, 0, 0});
            const glm::dvec3 faceNormal = rotate(box.rotation, {-1, 0, 0});
            // Positive depth goes into the box and must hit; negative depth passes outside and
            // must miss. Between 0.001 inside and 0.01 outside neither answer is demanded, which
            // leaves room for rounding.
            for (const double depth : {0.001, -0.01}) {
                SCOPED_TRACE(std::string(c.name) + ", " + pose.name + ", depth " +
                             std::to_string(depth));
                const glm::dvec3 passing = c.passing + c.offset * depth;
                const glm::dvec3 direction = rotate(box.rotation, c.direction);
                const Ray ray{glm::vec3(glm::dvec3(box.centre) +
                                        rotate(box.rotation, passing - c.direction * 10.0)),
                              glm::vec3(direction)};
                const auto hit = raycast(ray, box, kUnlimitedDistance);
                if (depth < 0) {
                    EXPECT_FALSE(hit);
                    continue;
                }
                ASSERT_TRUE(hit);
                EXPECT_NEAR(hit->distance,
                            planeDistance(ray.origin, ray.direction, facePoint, faceNormal), 1e-4);
                expectNear(hit->normal, faceNormal, 1e-4);
            }
        }
    }
}

TEST(Raycast, RayInTheFacePlaneOfAnUnturnedBoxGrazesIt) {
    // Level geometry is mostly unturned boxes, and there a ray can run exactly along a face.
    const glm::vec3 h = kBox.halfExtents;
    struct GrazeCase {
        const char* name;
        glm::vec3 origin;
        std::optional<float> distance;
    };
    // The origin is at x = -10 and the face at x = -1.5, so the expected distance is 8.5. The
    // poses are not applied: turning the ray would round it off the face's plane and the case
    // would no longer be exact. Touching a face or an edge counts as a hit, while 0.01 to the side
    // does not.
    const std::vector<GrazeCase> cases{
        {"along the top face", {-10, h.y, 0.3f}, 10 - h.x},
        {"along an edge", {-10, h.y, h.z}, 10 - h.x},
        {"in the top face's plane, beside it", {-10, h.y, h.z + 0.01f}, std::nullopt},
    };
    for (const GrazeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = raycast(Ray{c.origin, {1, 0, 0}}, kBox, kUnlimitedDistance);
        // Must be an ASSERT: it ensures that the expected distance exists before it is
        // dereferenced below.
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (hit) {
            EXPECT_FLOAT_EQ(hit->distance, *c.distance);
            EXPECT_EQ(hit->normal, glm::vec3(-1, 0, 0));
        }
    }
}

TEST(Raycast, PlaneIsSolidBelowItsSurface) {
    const Plane plane{glm::normalize(glm::vec3(0.2f, 1.0f, -0.1f)), 3.0f};
    const glm::vec3 n = plane.normal;
    const glm::vec3 onPlane = n * plane.distance;
    // The cross product is usable because n is far from the x axis. The result lies in the plane,
    // so moving along it changes no height.
    const glm::vec3 along = glm::normalize(glm::cross(n, glm::vec3(1, 0, 0)));
    // Halfway between straight down and along the plane, so 45 degrees: a height of 5 takes 5
    // times root 2, about 7.07, to cover.
    const glm::vec3 slant = glm::normalize(-n + along);
    struct PlaneCase {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        float maxDistance;
        std::optional<float> distance;
    };
    const std::vector<PlaneCase> cases{
        {"straight down", onPlane + n * 5.0f, -n, kUnlimitedDistance, 5.0f},
        {"slanting down", onPlane + n * 5.0f, slant, kUnlimitedDistance, 5.0f * std::sqrt(2.0f)},
        {"too short", onPlane + n * 5.0f, -n, 4.99f, std::nullopt},
        // Turned by a pose, the ray is parallel only to within rounding: it would meet the
        // plane some hundred million units away.
        {"parallel above", onPlane + n * 5.0f, along, 1e6f, std::nullopt},
        {"heading up", onPlane + n * 5.0f, n, kUnlimitedDistance, std::nullopt},
        {"from below", onPlane - n * 2.0f, n, kUnlimitedDistance, std::nullopt},
        {"from the surface, down", onPlane + along * 7.0f, -n, kUnlimitedDistance, std::nullopt},
        {"from the surface, up", onPlane + along * 7.0f, n, kUnlimitedDistance, std::nullopt},
    };
    for (const PlaneCase& c : cases) {
        for (const Pose& pose : poses()) {
            SCOPED_TRACE(std::string(c.name) + ", " + pose.name);
            // The origin is a point and gets the full pose; the direction is only rotated, or the
            // pose's position would bend it.
            const Ray ray{apply(pose, c.origin), pose.rotation * c.direction};
            const Plane placed = std::get<Plane>(place(plane, pose));
            const auto hit = raycast(ray, placed, c.maxDistance);
            ASSERT_EQ(hit.has_value(), c.distance.has_value());
            if (hit) {
                // A plane far from the world's origin is only as exact as its float distance, so
                // the distance expected comes from the placed plane itself.
                const glm::dvec3 normal{placed.normal};
                const double height = glm::dot(normal, glm::dvec3(ray.origin)) - placed.distance;
                EXPECT_NEAR(hit->distance, height / -glm::dot(normal, glm::dvec3(ray.direction)),
                            1e-4);
                // The distance in the case was chosen before placing, so it carries the rounding
                // of the placed plane too and gets a looser tolerance than the check above.
                EXPECT_NEAR(hit->distance, *c.distance, 1e-3);
                expectNear(hit->normal, glm::dvec3(pose.rotation * n), 1e-5);
            }
        }
    }
}

// [SECTION] Signed distance, the reference for random rays

double signedDistance(const Shape& shape, glm::dvec3 p) {
    struct Measure {
        glm::dvec3 p;
        double operator()(const Box& b) const {
            // The conjugate undoes a unit rotation, which brings the point into box space, where
            // the box is aligned to the axes.
            const glm::dvec3 local =
                glm::conjugate(glm::dquat(b.rotation)) * (p - glm::dvec3(b.centre));
            const glm::dvec3 d = glm::abs(local) - glm::dvec3(b.halfExtents);
            // The first term is the distance outside, from the axes on which the point lies beyond
            // a face; the second is the depth inside, to the nearest face. With half extents (1.5,
            // 0.5, 2.5), local point (2.5, 0, 0) gives d = (1, -0.5, -2.5) and a distance of 1,
            // while the centre gives -0.5.
            return glm::length(glm::max(d, 0.0)) + std::min(std::max({d.x, d.y, d.z}), 0.0);
        }
        double operator()(const Sphere& s) const {
            return glm::distance(p, glm::dvec3(s.centre)) - s.radius;
        }
        double operator()(const Capsule& c) const {
            const glm::dvec3 a{c.a};
            const glm::dvec3 ab = glm::dvec3(c.b) - a;
            const double ab2 = glm::dot(ab, ab);
            // Finds the closest point of the segment as a fraction from a to b. When the ends
            // coincide the division would be 0 / 0, so a is used and the capsule measures as a
            // sphere.
            const double t = ab2 == 0 ? 0 : std::clamp(glm::dot(p - a, ab) / ab2, 0.0, 1.0);
            return glm::distance(p, a + ab * t) - c.radius;
        }
        double operator()(const Plane& plane) const {
            return glm::dot(glm::dvec3(plane.normal), p) - plane.distance;
        }
    };
    return std::visit(Measure{p}, shape);
}

// Source of test values with a fixed seed, so a failing index can be run again. The draws form one
// sequence: adding, removing or reordering a draw changes the cases that come after it.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(engine_);
    }
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine_); }
    glm::vec3 unit() {
        for (;;) {
            const glm::vec3 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
            const float l2 = glm::dot(v, v);
            // Points outside the unit ball are drawn again, since the corners of the cube would
            // otherwise make diagonal directions more frequent. The lower limit avoids dividing by
            // a tiny length. About half of the draws are accepted.
            if (l2 > 0.01f && l2 <= 1.0f) {
                return v / std::sqrt(l2);
            }
        }
    }
    // Up to a full turn about a random axis. That reaches all orientations but does not make them
    // equally likely, which these tests do not need.
    glm::quat rotation() { return glm::angleAxis(uniform(0.0f, 6.2832f), unit()); }

    // A box, sphere or capsule centred on centre, with its bounding radius.
    std::pair<Shape, float> solid(glm::vec3 centre) {
        // Planes are left out because they have no bounding radius, and both random tests use that
        // radius to place things.
        switch (pick(3)) {
        case 0: {
            const glm::vec3 h{uniform(0.1f, 2), uniform(0.1f, 2), uniform(0.1f, 2)};
            return {Box{centre, h, rotation()}, glm::length(h)};
        }
        case 1: {
            const float r = uniform(0.2f, 2);
            return {Sphere{centre, r}, r};
        }
        default: {
            const float r = uniform(0.1f, 1);
            // May be less than twice the radius, down to zero. Such a capsule is no more than a
            // sphere, which is why its bounding radius is the larger of half the height and r.
            const float height = uniform(0.0f, 5);
            return {capsuleAlong(centre, rotation(), Axis(pick(3)), height, r),
                    std::max(0.5f * height, r)};
        }
        }
    }

private:
    std::mt19937 engine_;
};

TEST(Raycast, RandomRaysAgreeWithTheSignedDistanceAlongThem) {
    Random random(7);
    constexpr double kStep = 0.01;
    for (int i = 0; i < 2000; ++i) {
        const glm::vec3 centre{random.uniform(-50, 50), random.uniform(-5, 5),
                               random.uniform(-50, 50)};
        const auto [shape, reach] = random.solid(centre);
        // At least 0.5 beyond the bounding radius, so the ray starts outside the shape. The aim
        // point may lie up to 1.2 times that radius from the centre, which lets some rays miss.
        const glm::vec3 origin = centre + random.unit() * random.uniform(reach + 0.5f, reach + 6);
        const glm::vec3 aim = centre + random.unit() * random.uniform(0.0f, 1.2f * reach);
        const Ray ray{origin, glm::normalize(aim - origin)};
        // The limit of 20 should never cut off a hit: the bounding radius is below 3.5 and the
        // origin at most 6 beyond it, so the whole shape is within about 13 units. Both limits
        // must therefore give the same answers.
        const float maxDistance = random.pick(2) == 0 ? 20.0f : kUnlimitedDistance;
        SCOPED_TRACE("ray " + std::to_string(i));

        const auto hit = raycast(ray, shape, maxDistance);
        const auto at = [&](double t) {
            return glm::dvec3(ray.origin) + glm::dvec3(ray.direction) * t;
        };
        // With a hit, the walk stops just short of it and checks that the ray was not inside any
        // earlier. Without one, it covers 20 units, which passes the whole shape.
        const double end = hit ? hit->distance - 1e-3 : 20.0;
        for (int k = 0; k * kStep < end; ++k) {
            // Before a reported hit the ray may be inside by no more than rounding. For a miss, a
            // graze up to a thousandth deep is accepted, since there either answer is reasonable.
            ASSERT_GT(signedDistance(shape, at(k * kStep)), hit ? -1e-5 : -1e-3)
                << "inside at " << k * kStep;
        }
        if (hit) {
            EXPECT_NEAR(signedDistance(shape, at(hit->distance)), 0.0, 1e-4);
            expectNear(hit->point, at(hit->distance), 1e-4);
            const glm::dvec3 outside = glm::dvec3(hit->point) + glm::dvec3(hit->normal) * 0.01;
            // Moving 0.01 along the normal must add 0.01 to the distance, which holds only for a
            // unit normal pointing straight out of the surface.
            EXPECT_NEAR(signedDistance(shape, outside), 0.01, 1e-4);
        }
    }
}

// [SECTION] Bounds

TEST(Bounds, BoxBoundsAreItsCornersExtremes) {
    const Box local{{0.5f, -1.0f, 2.0f}, {1.5f, 0.5f, 2.5f}, turn(20.0f, {0, 0, 1})};
    for (const Pose& pose : poses()) {
        SCOPED_TRACE(pose.name);
        const Box box = std::get<Box>(place(local, pose));
        // Starting from the infinities lets the first corner replace both limits without a special
        // case.
        glm::dvec3 lo{std::numeric_limits<double>::infinity()};
        glm::dvec3 hi{-std::numeric_limits<double>::infinity()};
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the counter picks the side on one axis: corner 5 is binary 101, which
            // gives (1, -1, 1).
            const glm::dvec3 sign{(corner & 1) != 0 ? 1 : -1, (corner & 2) != 0 ? 1 : -1,
                                  (corner & 4) != 0 ? 1 : -1};
            const glm::dvec3 p =
                glm::dvec3(box.centre) + rotate(box.rotation, sign * glm::dvec3(box.halfExtents));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Aabb b = bounds(box);
        expectNear(b.min, lo, 1e-4);
        expectNear(b.max, hi, 1e-4);
    }
}

TEST(Bounds, CapsuleHeightCountsItsCaps) {
    struct CapsuleCase {
        const char* name;
        Axis axis;
        glm::quat rotation;
        float height;
        Aabb expected;
    };
    const glm::vec3 c{1, 2, 3};
    // With height 5 and radius 0.75 the bounds reach 2.5 along the capsule and 0.75 across it; the
    // rotations only change which world axis that is. In the last case a height of 1 is less than
    // the width of 1.5, so the caps alone decide and the bounds are those of a sphere.
    const std::vector<CapsuleCase> cases{
        {"upright",
         Axis::Y,
         {1, 0, 0, 0},
         5.0f,
         {c - glm::vec3(0.75f, 2.5f, 0.75f), c + glm::vec3(0.75f, 2.5f, 0.75f)}},
        {"along x",
         Axis::X,
         {1, 0, 0, 0},
         5.0f,
         {c - glm::vec3(2.5f, 0.75f, 0.75f), c + glm::vec3(2.5f, 0.75f, 0.75f)}},
        {"upright, tipped forward",
         Axis::Y,
         turn(90, {1, 0, 0}),
         5.0f,
         {c - glm::vec3(0.75f, 0.75f, 2.5f), c + glm::vec3(0.75f, 0.75f, 2.5f)}},
        {"z turned to x",
         Axis::Z,
         turn(90, {0, 1, 0}),
         5.0f,
         {c - glm::vec3(2.5f, 0.75f, 0.75f), c + glm::vec3(2.5f, 0.75f, 0.75f)}},
        {"shorter than wide", Axis::Y, {1, 0, 0, 0}, 1.0f, {c - 0.75f, c + 0.75f}},
    };
    for (const CapsuleCase& k : cases) {
        SCOPED_TRACE(k.name);
        const Aabb b = bounds(capsuleAlong(c, k.rotation, k.axis, k.height, 0.75f));
        expectNear(b.min, k.expected.min, 1e-5);
        expectNear(b.max, k.expected.max, 1e-5);
    }
}

TEST(Bounds, PlaneIsBoundedOnlyAlongAnAxisNormal) {
    constexpr float inf = kUnlimitedDistance;
    const Aabb ground = bounds(Plane{{0, 1, 0}, 2.0f});
    EXPECT_EQ(ground.max, glm::vec3(inf, 2.0f, inf));
    EXPECT_EQ(ground.min, glm::vec3(-inf));
    // The solid side is where dot(normal, p) is at most the distance. Here that is -y <= -10, or y
    // >= 10, so the plane limits the minimum and not the maximum.
    const Aabb ceiling = bounds(Plane{{0, -1, 0}, -10.0f});
    EXPECT_EQ(ceiling.min, glm::vec3(-inf, 10.0f, -inf));
    EXPECT_EQ(ceiling.max, glm::vec3(inf));
    const Aabb slope = bounds(Plane{glm::normalize(glm::vec3(0, 1, 1)), 0.0f});
    EXPECT_EQ(slope.min, glm::vec3(-inf));
    EXPECT_EQ(slope.max, glm::vec3(inf));
}

// [SECTION] Overlaps

struct OverlapCase {
    std::string name;
    Shape a;
    Shape b;
    bool expected;
};

// Each arrangement is built with a gap between the shapes: 0.01 apart, or 0.01 into each other.
std::vector<OverlapCase> overlapCases() {
    std::vector<OverlapCase> cases;
    // n, t1 and t2 are unit vectors at right angles. Shifting a shape along t1 or t2 moves it over
    // the plane used below without changing its height above it.
    const glm::vec3 n = glm::normalize(glm::vec3(0.2f, 1.0f, -0.1f));
    const glm::vec3 t1 = glm::normalize(glm::cross(n, glm::vec3(1, 0, 0)));
    const glm::vec3 t2 = glm::cross(n, t1);
    const float root2 = std::sqrt(2.0f);
    for (const float gap : {0.01f, -0.01f}) {
        const auto add = [&](const std::string& name, Shape a, Shape b) {
            // The expected answer follows from the sign of the gap, so each arrangement must put
            // the gap along the direction in which the two shapes are closest.
            cases.push_back({name + (gap > 0 ? ", apart" : ", into"), a, b, gap < 0});
        };
        const Box unit{{0, 0, 0}, {1, 1, 1}};
        const Box slab{{0, 0, 0}, {1, 0.5f, 2}};

        const Box tilted{{0, 0, 0}, {0.5f, 0.3f, 0.4f}, turn(30, {1, 1, 0})};
        const glm::mat3 axes = glm::mat3_cast(tilted.rotation);
        // The first row of the axes holds the x components of the box's three axes, so this is the
        // box's half width along world x. Centred at 1 + gap + reach, its nearest corner is at x =
        // 1 + gap, just off the unit box's face.
        const float reach = glm::dot(glm::abs(glm::transpose(axes)[0]), tilted.halfExtents);
        add("box faces", unit,
            Box{{1 + gap + reach, 0.2f, -0.1f}, tilted.halfExtents, tilted.rotation});
        // Separated only along the cross product of the two leading edges.
        add("box edges crossed", Box{{0, 0, 0}, {1, 1, 1}, turn(45, {0, 0, 1})},
            Box{{2 * root2 + gap, 0, 0}, {1, 1, 1}, turn(45, {0, 1, 0})});
        const glm::quat q = turn(50, {1, 2, 3});
        // In the shared frame the half widths along x add up to 1 + 0.7 = 1.7, so the gap is
        // measured there; on the other two axes the boxes overlap well.
        add("boxes of one rotation", Box{{0, 0, 0}, {1, 0.5f, 2}, q},
            Box{q * glm::vec3(1.7f + gap, 0.4f, -1.0f), {0.7f, 0.5f, 1.2f}, q});

        const float r = 0.6f;
        add("sphere on a box face", slab, Sphere{{0.3f, 0.5f + r + gap, -0.7f}, r});
        add("sphere by a box edge", slab,
            Sphere{glm::vec3(1, 0.5f, 0.4f) + (r + gap) * glm::normalize(glm::vec3(1, 1, 0)), r});
        add("sphere by a box corner", slab,
            Sphere{glm::vec3(1, 0.5f, 2) + (r + gap) * glm::normalize(glm::vec3(1, 1, 1)), r});

        const float cr = 0.35f;
        add("capsule along a box face", slab,
            Capsule{{-0.5f, 0.5f + cr + gap, -1}, {0.6f, 0.5f + cr + gap, 1.5f}, cr});
        const glm::vec3 pass =
            glm::vec3(1, 0.5f, 0.2f) + (cr + gap) * glm::normalize(glm::vec3(1, 1, 0));
        // Perpendicular to (1, 1, 0), the direction from the edge to the capsule's middle, so both
        // ends move off without coming nearer and the middle stays the closest point.
        const glm::vec3 across = glm::normalize(glm::vec3(1, -1, 1));
        add("capsule across a box edge", slab, Capsule{pass - across, pass + across, cr});
        const glm::vec3 diagonal = glm::normalize(glm::vec3(1, 1, 1));
        const glm::vec3 tip = glm::vec3(1, 0.5f, 2) + (cr + gap) * diagonal;
        add("capsule end by a box corner", slab, Capsule{tip, tip + 2.0f * diagonal, cr});

        const float r1 = 0.3f;
        const float r2 = 0.4f;
        // Distance between centres, or between inner segments, that leaves the gap between two
        // round surfaces.
        const float d = r1 + r2 + gap;
        add("spheres", Sphere{{1, 2, 3}, r1},
            Sphere{glm::vec3(1, 2, 3) + d * glm::normalize(glm::vec3(2, -1, 1)), r2});
        const Capsule upright{{0, -1, 0}, {0, 2, 0}, r2};
        add("sphere by a capsule side", upright,
            Sphere{glm::vec3(0, 0.5f, 0) + d * glm::normalize(glm::vec3(1, 0, 1)), r1});
        add("sphere by a capsule cap", upright,
            Sphere{glm::vec3(0, 2, 0) + d * glm::normalize(glm::vec3(0.3f, 1, 0.2f)), r1});
        const Capsule lying{{-2, 0, 0}, {2, 0, 0}, r1};
        add("capsules crossed", lying, Capsule{{0.5f, d, -2}, {0.5f, d, 2}, r2});
        add("capsules side by side", lying, Capsule{{-1, 0, d}, {3, 0, d}, r2});
        add("capsules end to end", Capsule{{-2, 0, 0}, {0, 0, 0}, r1},
            Capsule{{d, 0, 0}, {3, 0, 0}, r2});
        // The second segment drifts by only 1e-4 over a length of 100, so its direction is almost
        // that of the first, and the drift is too small to change the answer of a 0.01 gap.
        add("long capsules nearly parallel", Capsule{{-100, 0, 0}, {100, 0, 0}, r1},
            Capsule{{-50, d, 0}, {50, d + 1e-4f, 1e-4f}, r2});
        // Far from parallel enough to be treated as parallel: the closest points are mid-way.
        add("long capsules crossing at a shallow angle", Capsule{{-100, 0, 0}, {100, 0, 0}, r1},
            Capsule{{-100, -0.2f, d}, {100, 0.2f, d}, r2});
        add("capsule of no length", Capsule{{0, 0, 0}, {0, 0, 0}, r1},
            Capsule{{-1, d, -1}, {1, d, 1}, r2});

        const Plane plane{n, 1.0f};
        add("sphere on a plane", plane, Sphere{n * (1 + r + gap) + 3.0f * t1, r});
        // Turning n into the box's frame and weighting its absolute components by the half extents
        // gives how far the box reaches towards the plane.
        const float boxReach = glm::dot(glm::abs(glm::transpose(axes) * n), tilted.halfExtents);
        add("box on a plane", plane,
            Box{n * (1 + boxReach + gap) - 2.0f * t2, tilted.halfExtents, tilted.rotation});
        const glm::vec3 foot = n * (1 + cr + gap) + 2.0f * t1;
        // The lower end is passed as b, so looking only at a would miss the contact.
        add("capsule on a plane", plane, Capsule{foot + 1.5f * n + t2, foot, cr});
        // The second plane is solid where dot(n, p) is at least 1 + gap and the first where it is
        // at most 1, so a layer as thick as the gap lies between them.
        add("planes facing apart", plane, Plane{-n, -1 - gap});
    }
    // The remaining cases have no gap to vary. Some have one shape wholly within the other, so
    // their surfaces never meet, yet they must count as overlapping.
    cases.push_back({"capsule through a box", Box{{0, 0, 0}, {1, 0.5f, 2}},
                     Capsule{{-3, 0.1f, 0.2f}, {3, -0.1f, 0.3f}, 0.1f}, true});
    cases.push_back({"capsule inside a box", Box{{0, 0, 0}, {1, 0.5f, 2}},
                     Capsule{{-0.3f, 0, 0}, {0.3f, 0, 0.5f}, 0.2f}, true});
    cases.push_back({"box inside a box", Box{{0, 0, 0}, {3, 3, 3}},
                     Box{{0.5f, 0, 0}, {1, 1, 1}, turn(30, {1, 0, 0})}, true});
    // Two half-spaces can be apart only if their normals are exactly opposite; these are
    // perpendicular, so they meet whatever the distances are.
    cases.push_back({"sloping planes", Plane{n, 1.0f}, Plane{-t1, -50.0f}, true});
    return cases;
}

TEST(Overlap, NearContactDecidedBothWaysRound) {
    for (const OverlapCase& c : overlapCases()) {
        for (const Pose& pose : poses()) {
            SCOPED_TRACE(c.name + ", " + pose.name);
            const Shape a = place(c.a, pose);
            const Shape b = place(c.b, pose);
            // The order of the arguments must not matter, and since many cases pair two different
            // kinds of shape, both orders are asked for. The gap of 0.01 is well above the
            // rounding in the far pose, so the answer is clear in each pose.
            EXPECT_EQ(overlaps(a, b), c.expected);
            EXPECT_EQ(overlaps(b, a), c.expected);
        }
    }
}

TEST(Overlap, BoxesTurnedByAHairFromEachOtherStillOverlap) {
    // Their edges are parallel but for rounding, so the cross products of the edges are almost
    // zero and carry nothing but noise: they must not be taken for separating axes.
    std::mt19937 random(13);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < 500; ++i) {
        // The fixed z component keeps the vector away from zero length before it is normalized.
        const glm::vec3 axis = glm::normalize(glm::vec3(uniform(random), uniform(random), 0.5f));
        const glm::quat rotation = glm::angleAxis(3.0f * uniform(random), axis);
        const glm::quat nearly =
            glm::normalize(rotation * glm::angleAxis(1e-7f * uniform(random), axis));
        // Half extents from 0.1 to 1.9, so none is zero or negative.
        const glm::vec3 ha =
            glm::vec3(1.0f) + 0.9f * glm::vec3(uniform(random), uniform(random), uniform(random));
        const glm::vec3 hb =
            glm::vec3(1.0f) + 0.9f * glm::vec3(uniform(random), uniform(random), uniform(random));
        // At most 0.9 of the touching distance on each box axis. As the half extents are at least
        // 0.1 each, the boxes overlap by 0.1 times 0.2 = 0.02 or more on each axis, far more than
        // the tiny turn can undo.
        const glm::vec3 offset =
            0.9f * glm::vec3(uniform(random), uniform(random), uniform(random));
        const Box a{{0, 0, 0}, ha, rotation};
        const Box b{rotation * (offset * (ha + hb)), hb, nearly};
        EXPECT_TRUE(overlaps(a, b)) << "pair " << i;
    }
}

// The largest gap between the shapes' projections on any direction, found by search: for convex
// shapes it is their distance when they are apart, and at most zero when they touch or overlap.
double separation(const Shape& a, const Shape& b, Random& random) {
    // How far the shape reaches along n, measured from the origin; n must be a unit vector for the
    // radii to count correctly.
    const auto support = [](const Shape& s, glm::dvec3 n) {
        struct Support {
            glm::dvec3 n;
            double operator()(const Box& b) const {
                const glm::dmat3 axes = glm::mat3_cast(glm::dquat(b.rotation));
                const glm::dvec3 h{b.halfExtents};
                // Along n the farthest corner takes each box axis on whichever side points towards
                // n, hence the absolute values.
                return glm::dot(n, glm::dvec3(b.centre)) + h.x * std::abs(glm::dot(n, axes[0])) +
                       h.y * std::abs(glm::dot(n, axes[1])) + h.z * std::abs(glm::dot(n, axes[2]));
            }
            double operator()(const Sphere& s) const {
                return glm::dot(n, glm::dvec3(s.centre)) + s.radius;
            }
            double operator()(const Capsule& c) const {
                return std::max(glm::dot(n, glm::dvec3(c.a)), glm::dot(n, glm::dvec3(c.b))) +
                       c.radius;
            }
            // Needed only because visit must accept each kind of shape. A half-space has no finite
            // reach in most directions, so separation() is meant for solids, and Random::solid()
            // makes no planes.
            double operator()(const Plane& /*plane*/) const { return 0; }
        };
        return std::visit(Support{n}, s);
    };
    // The lowest point of b along n minus the highest point of a. For unit spheres centred at x =
    // 0 and x = 3 with n along +x this is 2 - 1 = 1.
    const auto gap = [&](glm::dvec3 n) { return -support(b, -n) - support(a, n); };

    glm::dvec3 best{0, 0, 1};
    double bestGap = gap(best);
    constexpr int kDirections = 2000;
    for (int i = 0; i < kDirections; ++i) {
        // Equal steps in z with a turn of about 137.5 degrees between them spread the directions
        // evenly over the sphere. The added half keeps z off the poles, starting at 0.9995.
        const double z = 1.0 - 2.0 * (i + 0.5) / kDirections;
        const double angle = i * std::numbers::pi * (3.0 - std::sqrt(5.0));
        const glm::dvec3 n{std::sqrt(1 - z * z) * std::cos(angle),
                           std::sqrt(1 - z * z) * std::sin(angle), z};
        if (const double g = gap(n); g > bestGap) {
            best = n;
            bestGap = g;
        }
    }
    // Improves the best direction by random nudges. The step is halved only when 16 tries in a row
    // of the loop bring nothing, so it keeps its size while progress is made.
    for (double step = 0.05; step > 1e-7;) {
        bool improved = false;
        for (int k = 0; k < 16; ++k) {
            const glm::dvec3 n = glm::normalize(best + glm::dvec3(random.unit()) * step);
            if (const double g = gap(n); g > bestGap) {
                best = n;
                bestGap = g;
                improved = true;
            }
        }
        if (!improved) {
            step *= 0.5;
        }
    }
    // The search tries only some directions, so the result can fall short of the true largest gap
    // but not exceed it beyond rounding.
    return bestGap;
}

TEST(Overlap, RandomPairsAgreeWithASeparatingDirectionSearch) {
    Random random(11);
    int apart = 0;
    int together = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto [a, reachA] = random.solid({0, 0, 0});
        const glm::vec3 towards = random.unit() * random.uniform(0.3f, 1.2f);
        // Puts the second centre at 0.3 to 1.2 times the first solid's radius plus one, close
        // enough for a good mix of overlapping and separate pairs.
        const auto [b, reachB] = random.solid(towards * (reachA + 1.0f));
        SCOPED_TRACE("pair " + std::to_string(i));
        const bool result = overlaps(a, b);
        EXPECT_EQ(overlaps(b, a), result);
        // The search draws from the same generator as the shapes, so changing how many directions
        // it tries also changes the pairs that follow.
        const double gap = separation(a, b, random);
        if (result) {
            // One direction with a clear gap would prove the shapes apart, so an overlap is
            // refuted by any positive result above the tolerance.
            EXPECT_LE(gap, 1e-4);
            ++together;
        } else {
            // Separate shapes must show a gap in some direction. The small negative allowance
            // covers near contact, where rounding or a slightly imperfect search can hide it.
            EXPECT_GE(gap, -1e-4);
            ++apart;
        }
    }
    // Both answers must be well represented for the comparison to mean anything.
    EXPECT_GT(apart, 600);
    EXPECT_GT(together, 600);
}

} // namespace
} // namespace engine
