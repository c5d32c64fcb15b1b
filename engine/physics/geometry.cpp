#include "engine/physics/geometry.h"

#include "engine/core/vector_maths.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// A ray direction component below this leaves the ray parallel to that pair of faces: dividing
// by it would only produce overflow.
constexpr float kParallel = 1e-12f;

// Added to the rotation terms of the box-box test so that near-parallel edges, whose cross
// product is almost zero and so carries only rounding, can never report a false separation.
constexpr float kAxisSlack = 1e-6f;

float maxAbs(glm::vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

float maxComponent(glm::vec3 v) {
    return std::max({v.x, v.y, v.z});
}

// For assertions only, which release builds leave out.
[[maybe_unused]] bool isUnit(glm::vec3 v) {
    return std::abs(glm::dot(v, v) - 1.0f) < 1e-4f;
}

// How near a surface an origin counts as on it: a floor for the rounding of rotations near the
// world's origin, plus a few float steps at the origin's own coordinates, which is as exactly as a
// caller can place a point on a surface far out in the level.
float surfaceTolerance(glm::vec3 origin) {
    return 1e-5f + 1e-6f * maxAbs(origin);
}

glm::vec3 toLocal(const Box& box, glm::vec3 p) {
    return glm::conjugate(box.rotation) * (p - box.centre);
}

glm::vec3 closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    if (lengthSquared == 0.0f) {
        return a;
    }
    return a + ab * std::clamp(glm::dot(p - a, ab) / lengthSquared, 0.0f, 1.0f);
}

float distanceSquared(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

RayHit makeHit(const Ray& ray, float distance, glm::vec3 normal) {
    return {distance, ray.origin + ray.direction * distance, normal};
}

// Where a ray from outside a sphere enters it. offset is the origin relative to the centre.
std::optional<float> sphereEntry(glm::vec3 offset, glm::vec3 direction, float radius) {
    const float along = glm::dot(offset, direction);
    if (along > 0.0f) {
        return std::nullopt;
    }
    // The squared distance of the line from the centre, taken from the perpendicular rather than
    // from |offset|^2 - along^2, keeps its precision when the origin is far away.
    const glm::vec3 perpendicular = offset - direction * along;
    const float discriminant = radius * radius - glm::dot(perpendicular, perpendicular);
    if (discriminant < 0.0f) {
        return std::nullopt;
    }
    return -along - std::sqrt(discriminant);
}

// Where a ray from outside a capsule enters the side of its cylinder, between the end points.
std::optional<RayHit> cylinderSideEntry(const Ray& ray, const Capsule& capsule) {
    const glm::vec3 axis = capsule.b - capsule.a;
    const float length = glm::length(axis);
    if (length == 0.0f) {
        return std::nullopt;
    }
    const glm::vec3 unitAxis = axis / length;
    const glm::vec3 offset = ray.origin - capsule.a;
    const float offsetAlong = glm::dot(offset, unitAxis);
    const float directionAlong = glm::dot(ray.direction, unitAxis);
    const glm::vec3 offsetAcross = offset - unitAxis * offsetAlong;
    const glm::vec3 directionAcross = ray.direction - unitAxis * directionAlong;
    const float a = glm::dot(directionAcross, directionAcross);
    const float b = glm::dot(offsetAcross, directionAcross);
    if (a < kParallel || b >= 0.0f) {
        return std::nullopt;
    }
    // b^2 - a*c written through the cross product (Lagrange's identity), which does not cancel.
    const glm::vec3 moment = glm::cross(offsetAcross, directionAcross);
    const float discriminant = a * capsule.radius * capsule.radius - glm::dot(moment, moment);
    if (discriminant < 0.0f) {
        return std::nullopt;
    }
    const float t = (-b - std::sqrt(discriminant)) / a;
    const float along = offsetAlong + t * directionAlong;
    if (t < 0.0f || along < 0.0f || along > length) {
        return std::nullopt;
    }
    return makeHit(ray, t, glm::normalize(offsetAcross + directionAcross * t));
}

template <std::size_t N>
void insertSorted(std::array<float, N>& values, std::size_t& count, float value) {
    std::size_t i = count++;
    for (; i > 0 && values[i - 1] > value; --i) {
        values[i] = values[i - 1];
    }
    values[i] = value;
}

struct SegmentGap {
    float distanceSquared = 0.0f;
    // Where along the segment (0 at its start, 1 at its end) the distance is least.
    float at = 0.0f;
};

// The squared distance from the segment p0-p1 to the box [-h, h]. Along the segment it is a convex
// quadratic on each stretch between the places where the point crosses a face plane, so the
// minimum of each stretch is found exactly and the least of those is the answer.
SegmentGap segmentBoxGap(glm::vec3 p0, glm::vec3 p1, glm::vec3 h) {
    const glm::vec3 e = p1 - p0;
    std::array<float, 8> cuts{0.0f, 1.0f};
    std::size_t cutCount = 2;
    for (int i = 0; i < 3; ++i) {
        if (e[i] == 0.0f) {
            continue;
        }
        for (const float face : {-h[i], h[i]}) {
            const float t = (face - p0[i]) / e[i];
            if (t > 0.0f && t < 1.0f) {
                insertSorted(cuts, cutCount, t);
            }
        }
    }

    SegmentGap best{std::numeric_limits<float>::infinity(), 0.0f};
    for (std::size_t k = 0; k + 1 < cutCount; ++k) {
        const float lo = cuts[k];
        const float hi = cuts[k + 1];
        const float mid = 0.5f * (lo + hi);
        // On this stretch the excess beyond the box on each axis is alpha + t * e, or nothing.
        glm::vec3 alpha{0.0f};
        glm::vec3 beta{0.0f};
        for (int i = 0; i < 3; ++i) {
            const float p = p0[i] + mid * e[i];
            if (p > h[i] || p < -h[i]) {
                alpha[i] = p0[i] - (p > h[i] ? h[i] : -h[i]);
                beta[i] = e[i];
            }
        }
        const float curvature = glm::dot(beta, beta);
        const float t =
            curvature > 0.0f ? std::clamp(-glm::dot(alpha, beta) / curvature, lo, hi) : lo;
        const glm::vec3 excess = alpha + beta * t;
        if (const float d = glm::dot(excess, excess); d < best.distanceSquared) {
            best = {d, t};
        }
    }
    return best;
}

float segmentBoxDistanceSquared(glm::vec3 p0, glm::vec3 p1, glm::vec3 h) {
    return segmentBoxGap(p0, p1, h).distanceSquared;
}

// In double precision: for nearly parallel segments the closest points come from a difference of
// nearly equal products, which float would leave to rounding.
// Where along each segment (0 at p, 1 at q) the two come nearest.
glm::dvec2 segmentSegmentClosest(glm::dvec3 p1, glm::dvec3 q1, glm::dvec3 p2, glm::dvec3 q2) {
    const glm::dvec3 d1 = q1 - p1;
    const glm::dvec3 d2 = q2 - p2;
    const glm::dvec3 r = p1 - p2;
    const double a = glm::dot(d1, d1);
    const double e = glm::dot(d2, d2);
    const double f = glm::dot(d2, r);
    double s = 0.0;
    double t = 0.0;
    if (a == 0.0 && e == 0.0) {
        return {0.0, 0.0};
    }
    if (a == 0.0) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = glm::dot(d1, r);
        if (e == 0.0) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = glm::dot(d1, d2);
            const double denominator = a * e - b * b;
            // Parallel segments: any s will do, the clamping below finds the closest ends.
            if (denominator > 1e-12 * a * e) {
                s = std::clamp((b * f - c * e) / denominator, 0.0, 1.0);
            }
            t = (b * s + f) / e;
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return {s, t};
}

double segmentSegmentDistanceSquared(glm::dvec3 p1, glm::dvec3 q1, glm::dvec3 p2, glm::dvec3 q2) {
    const glm::dvec2 at = segmentSegmentClosest(p1, q1, p2, q2);
    const glm::dvec3 between = (p1 + (q1 - p1) * at.x) - (p2 + (q2 - p2) * at.y);
    return glm::dot(between, between);
}

glm::vec3 unitAxis(Axis axis) {
    switch (axis) {
    case Axis::X:
        return {1.0f, 0.0f, 0.0f};
    case Axis::Y:
        return {0.0f, 1.0f, 0.0f};
    case Axis::Z:
        break;
    }
    return {0.0f, 0.0f, 1.0f};
}

} // namespace

Capsule capsuleAlong(glm::vec3 centre, glm::quat rotation, Axis axis, float height, float radius) {
    const float halfSegment = std::max(0.0f, 0.5f * height - radius);
    const glm::vec3 offset = rotation * (unitAxis(axis) * halfSegment);
    return {centre - offset, centre + offset, radius};
}

// [SECTION] Bounds

Aabb bounds(const Box& box) {
    const glm::mat3 axes = glm::mat3_cast(box.rotation);
    const glm::vec3 reach = absComponents(axes[0]) * box.halfExtents.x +
                            absComponents(axes[1]) * box.halfExtents.y +
                            absComponents(axes[2]) * box.halfExtents.z;
    return {box.centre - reach, box.centre + reach};
}

Aabb bounds(const Sphere& sphere) {
    return {sphere.centre - sphere.radius, sphere.centre + sphere.radius};
}

Aabb bounds(const Capsule& capsule) {
    return {glm::min(capsule.a, capsule.b) - capsule.radius,
            glm::max(capsule.a, capsule.b) + capsule.radius};
}

Aabb bounds(const Plane& plane) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Aabb result{glm::vec3(-kInfinity), glm::vec3(kInfinity)};
    for (int i = 0; i < 3; ++i) {
        const float n = plane.normal[i];
        if (n != 0.0f && plane.normal[(i + 1) % 3] == 0.0f && plane.normal[(i + 2) % 3] == 0.0f) {
            (n > 0.0f ? result.max[i] : result.min[i]) = plane.distance / n;
        }
    }
    return result;
}

Aabb bounds(const Shape& shape) {
    return std::visit([](const auto& s) { return bounds(s); }, shape);
}

// [SECTION] Ray casts

std::optional<RayHit> raycast(const Ray& ray, const Box& box, float maxDistance) {
    assert(isUnit(ray.direction) && "Ray direction must be of unit length: normalise it first");
    const glm::vec3 origin = toLocal(box, ray.origin);
    const glm::vec3 direction = glm::conjugate(box.rotation) * ray.direction;
    const glm::vec3& h = box.halfExtents;
    if (maxComponent(absComponents(origin) - h) <= surfaceTolerance(ray.origin)) {
        return std::nullopt;
    }
    float entry = 0.0f;
    float exit = maxDistance;
    int entryAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(direction[i]) < kParallel) {
            if (std::abs(origin[i]) > h[i]) {
                return std::nullopt;
            }
            continue;
        }
        float near = (-h[i] - origin[i]) / direction[i];
        float far = (h[i] - origin[i]) / direction[i];
        if (near > far) {
            std::swap(near, far);
        }
        if (near > entry) {
            entry = near;
            entryAxis = i;
        }
        exit = std::min(exit, far);
        if (entry > exit) {
            return std::nullopt;
        }
    }
    // An origin outside the box lies beyond a face on some axis, and that face is entered ahead.
    assert(entryAxis >= 0);
    glm::vec3 normal{0.0f};
    normal[entryAxis] = direction[entryAxis] > 0.0f ? -1.0f : 1.0f;
    return makeHit(ray, entry, box.rotation * normal);
}

std::optional<RayHit> raycast(const Ray& ray, const Sphere& sphere, float maxDistance) {
    assert(isUnit(ray.direction) && "Ray direction must be of unit length: normalise it first");
    const glm::vec3 offset = ray.origin - sphere.centre;
    const float reach = sphere.radius + surfaceTolerance(ray.origin);
    if (glm::dot(offset, offset) <= reach * reach) {
        return std::nullopt;
    }
    const std::optional<float> t = sphereEntry(offset, ray.direction, sphere.radius);
    if (!t || *t > maxDistance) {
        return std::nullopt;
    }
    return makeHit(ray, *t, glm::normalize(offset + ray.direction * *t));
}

std::optional<RayHit> raycast(const Ray& ray, const Capsule& capsule, float maxDistance) {
    assert(isUnit(ray.direction) && "Ray direction must be of unit length: normalise it first");
    const float reach = capsule.radius + surfaceTolerance(ray.origin);
    if (distanceSquared(ray.origin, closestOnSegment(ray.origin, capsule.a, capsule.b)) <=
        reach * reach) {
        return std::nullopt;
    }
    // From outside, the capsule is entered first through whichever of its cylinder side and end
    // spheres the ray meets first.
    std::optional<RayHit> best = cylinderSideEntry(ray, capsule);
    for (const glm::vec3 end : {capsule.a, capsule.b}) {
        const glm::vec3 offset = ray.origin - end;
        const std::optional<float> t = sphereEntry(offset, ray.direction, capsule.radius);
        if (t && (!best || *t < best->distance)) {
            best = makeHit(ray, *t, glm::normalize(offset + ray.direction * *t));
        }
    }
    if (!best || best->distance > maxDistance) {
        return std::nullopt;
    }
    return best;
}

std::optional<RayHit> raycast(const Ray& ray, const Plane& plane, float maxDistance) {
    assert(isUnit(ray.direction) && "Ray direction must be of unit length: normalise it first");
    // In double: far from the world's origin the height is a small difference of large terms.
    const glm::dvec3 normal{plane.normal};
    const double height = glm::dot(normal, glm::dvec3(ray.origin)) - plane.distance;
    const double approach = glm::dot(normal, glm::dvec3(ray.direction));
    if (height <= surfaceTolerance(ray.origin) || approach >= 0.0) {
        return std::nullopt;
    }
    const auto t = static_cast<float>(-height / approach);
    if (t > maxDistance) {
        return std::nullopt;
    }
    return makeHit(ray, t, plane.normal);
}

std::optional<RayHit> raycast(const Ray& ray, const Shape& shape, float maxDistance) {
    return std::visit([&](const auto& s) { return raycast(ray, s, maxDistance); }, shape);
}

// [SECTION] Overlaps

bool overlaps(const Box& a, const Box& b) {
    // Separating axes: the three face normals of each box and the nine cross products of their
    // edges, all in a's frame.
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    const glm::mat3 axesA = glm::mat3_cast(a.rotation);
    const glm::vec3 between = b.centre - a.centre;
    const glm::vec3 t{glm::dot(between, axesA[0]), glm::dot(between, axesA[1]),
                      glm::dot(between, axesA[2])};
    // A box whose centre lies inside the other overlaps it, with no axis to try: the usual case
    // for a pair that went on touching, such as a car inside a trigger.
    if (std::abs(t.x) <= ea.x && std::abs(t.y) <= ea.y && std::abs(t.z) <= ea.z) {
        return true;
    }
    const glm::mat3 axesB = glm::mat3_cast(b.rotation);
    std::array<std::array<float, 3>, 3> r{};
    std::array<std::array<float, 3>, 3> absR{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(axesA[i], axesB[j]);
            absR[i][j] = std::abs(r[i][j]) + kAxisSlack;
        }
    }
    // Or a's centre inside b: its offset along each of b's axes.
    const auto alongB = [&](int j) { return t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]; };
    if (std::abs(alongB(0)) <= eb[0] && std::abs(alongB(1)) <= eb[1] &&
        std::abs(alongB(2)) <= eb[2]) {
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        const float reachB = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + reachB) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const float reachA = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::abs(alongB(j)) > reachA + eb[j]) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float reachA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float reachB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float distance = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(distance) > reachA + reachB) {
                return false;
            }
        }
    }
    return true;
}

bool overlaps(const Box& box, const Sphere& sphere) {
    const glm::vec3 centre = toLocal(box, sphere.centre);
    const glm::vec3 nearest = glm::clamp(centre, -box.halfExtents, box.halfExtents);
    return distanceSquared(centre, nearest) <= sphere.radius * sphere.radius;
}

bool overlaps(const Box& box, const Capsule& capsule) {
    const float gap = segmentBoxDistanceSquared(toLocal(box, capsule.a), toLocal(box, capsule.b),
                                                box.halfExtents);
    return gap <= capsule.radius * capsule.radius;
}

bool overlaps(const Sphere& a, const Sphere& b) {
    const float reach = a.radius + b.radius;
    return distanceSquared(a.centre, b.centre) <= reach * reach;
}

bool overlaps(const Sphere& sphere, const Capsule& capsule) {
    const float reach = sphere.radius + capsule.radius;
    const glm::vec3 nearest = closestOnSegment(sphere.centre, capsule.a, capsule.b);
    return distanceSquared(sphere.centre, nearest) <= reach * reach;
}

bool overlaps(const Capsule& a, const Capsule& b) {
    const double reach = static_cast<double>(a.radius) + static_cast<double>(b.radius);
    return segmentSegmentDistanceSquared(a.a, a.b, b.a, b.b) <= reach * reach;
}

bool overlaps(const Plane& plane, const Box& box) {
    const glm::mat3 axes = glm::mat3_cast(box.rotation);
    const float reach = box.halfExtents.x * std::abs(glm::dot(plane.normal, axes[0])) +
                        box.halfExtents.y * std::abs(glm::dot(plane.normal, axes[1])) +
                        box.halfExtents.z * std::abs(glm::dot(plane.normal, axes[2]));
    return glm::dot(plane.normal, box.centre) - plane.distance <= reach;
}

bool overlaps(const Plane& plane, const Sphere& sphere) {
    return glm::dot(plane.normal, sphere.centre) - plane.distance <= sphere.radius;
}

bool overlaps(const Plane& plane, const Capsule& capsule) {
    const float lowest =
        std::min(glm::dot(plane.normal, capsule.a), glm::dot(plane.normal, capsule.b));
    return lowest - plane.distance <= capsule.radius;
}

bool overlaps(const Plane& a, const Plane& b) {
    // Half-spaces that are not exactly opposite always meet somewhere; opposite ones meet when
    // their boundaries do not leave a gap between them.
    const bool opposite = glm::dot(a.normal, b.normal) <= -1.0f + 1e-6f;
    return !opposite || a.distance + b.distance >= 0.0f;
}

bool overlaps(const Shape& a, const Shape& b) {
    return std::visit([](const auto& x, const auto& y) { return overlaps(x, y); }, a, b);
}

// [SECTION] Penetration

namespace {

// The way out from a point of a shape's core (the centre of a sphere, the nearest point of a
// capsule's segment) to the capsule's nearest point, when the two cores nearly meet.
std::optional<Penetration> roundPenetration(glm::vec3 onShape, float shapeRadius,
                                            glm::vec3 onCapsule, float capsuleRadius) {
    const float reach = shapeRadius + capsuleRadius;
    const glm::vec3 between = onCapsule - onShape;
    const float d2 = glm::dot(between, between);
    if (d2 > reach * reach) {
        return std::nullopt;
    }
    const float d = std::sqrt(d2);
    // Cores that meet give no way out of their own: up is the way a walker would take.
    const glm::vec3 normal = d > 1e-6f ? between / d : glm::vec3{0.0f, 1.0f, 0.0f};
    return Penetration{normal, reach - d, onShape + normal * shapeRadius, false};
}

std::optional<Penetration> penetrationOf(const Capsule& capsule, const Sphere& sphere) {
    return roundPenetration(sphere.centre, sphere.radius,
                            closestOnSegment(sphere.centre, capsule.a, capsule.b), capsule.radius);
}

std::optional<Penetration> penetrationOf(const Capsule& capsule, const Capsule& other) {
    const glm::dvec2 at = segmentSegmentClosest(capsule.a, capsule.b, other.a, other.b);
    const glm::vec3 onCapsule = capsule.a + (capsule.b - capsule.a) * static_cast<float>(at.x);
    const glm::vec3 onOther = other.a + (other.b - other.a) * static_cast<float>(at.y);
    return roundPenetration(onOther, other.radius, onCapsule, capsule.radius);
}

std::optional<Penetration> penetrationOf(const Capsule& capsule, const Plane& plane) {
    const glm::vec3 low = glm::dot(plane.normal, capsule.a) <= glm::dot(plane.normal, capsule.b)
                              ? capsule.a
                              : capsule.b;
    const float height = glm::dot(plane.normal, low) - plane.distance;
    const float depth = capsule.radius - height;
    if (depth < 0.0f) {
        return std::nullopt;
    }
    return Penetration{plane.normal, depth, low - plane.normal * height, false};
}

// A segment that passes through the box leaves by the face that asks the shortest push, the
// push that clears both ends by the radius.
Penetration throughBox(const Box& box, glm::vec3 a, glm::vec3 b, float radius) {
    Penetration best{{0.0f, 1.0f, 0.0f}, std::numeric_limits<float>::infinity()};
    int face = 0;
    float side = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = box.halfExtents[i];
        const float outPositive = h + radius - std::min(a[i], b[i]);
        const float outNegative = h + radius + std::max(a[i], b[i]);
        if (outPositive < best.depth) {
            best.depth = outPositive;
            face = i;
            side = 1.0f;
        }
        if (outNegative < best.depth) {
            best.depth = outNegative;
            face = i;
            side = -1.0f;
        }
    }
    glm::vec3 local = glm::clamp(0.5f * (a + b), -box.halfExtents, box.halfExtents);
    local[face] = side * box.halfExtents[face];
    best.normal = glm::mat3_cast(box.rotation)[face] * side;
    best.point = box.centre + box.rotation * local;
    return best;
}

std::optional<Penetration> penetrationOf(const Capsule& capsule, const Box& box) {
    const glm::vec3 a = toLocal(box, capsule.a);
    const glm::vec3 b = toLocal(box, capsule.b);
    const SegmentGap gap = segmentBoxGap(a, b, box.halfExtents);
    if (gap.distanceSquared > capsule.radius * capsule.radius) {
        return std::nullopt;
    }
    const glm::vec3 onSegment = a + (b - a) * gap.at;
    const glm::vec3 onBox = glm::clamp(onSegment, -box.halfExtents, box.halfExtents);
    const glm::vec3 between = onSegment - onBox;
    const float d = std::sqrt(gap.distanceSquared);
    if (d <= 1e-6f) {
        return throughBox(box, a, b, capsule.radius);
    }
    const int outside = static_cast<int>(glm::dot(
        glm::vec3(glm::greaterThan(glm::abs(onSegment), box.halfExtents)), glm::vec3(1.0f)));
    return Penetration{box.rotation * (between / d), capsule.radius - d,
                       box.centre + box.rotation * onBox, outside >= 2};
}

} // namespace

std::optional<Penetration> penetration(const Capsule& capsule, const Shape& shape) {
    return std::visit([&](const auto& s) { return penetrationOf(capsule, s); }, shape);
}

} // namespace engine
