#include "engine/physics/character_controller.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Contacts are sought this far past the skin, so that a capsule left at the skin's distance from
// the ground still touches it on the next move, however small.
constexpr float kContactSlop = 1e-3f;
// Pushes out of several shapes at once (a corner, a floor and a wall) settle in a few rounds.
constexpr int kPushRounds = 4;
// A move is taken in parts no longer than this share of the radius, so that no part can pass
// through a shape thinner than the capsule.
constexpr float kPartOfRadius = 0.5f;
// A step must gain at least this share of the walk over sliding, so that brushing along a wall
// never lifts the capsule.
constexpr float kStepGain = 0.01f;

Aabb merged(const Aabb& a, const Aabb& b) {
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

float along(glm::vec3 moved, glm::vec3 direction) {
    return glm::dot(glm::vec3(moved.x, 0.0f, moved.z), direction);
}

} // namespace

// [SECTION] Shape

Capsule CharacterController::capsuleAt(glm::vec3 position, float extraRadius) const {
    Capsule c =
        capsuleAlong(position + center, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), Axis::Y, height, radius);
    c.radius += extraRadius;
    return c;
}

Shape CharacterController::worldShape() const {
    return capsuleAt(transform().position(), 0.0f);
}

float CharacterController::walkableNormalY() const {
    return std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 89.0f)));
}

float CharacterController::groundUnder(glm::vec3 position) const {
    const Capsule c = capsuleAt(position, 0.0f);
    return std::min(c.a.y, c.b.y) - c.radius - skinWidth;
}

// A box's edge has no slope of its own: it is ground when it lies no higher than edgeTop.
bool CharacterController::standsOn(const Penetration& p, float edgeTop) const {
    if (!p.edge) {
        return p.normal.y >= walkableNormalY();
    }
    return p.normal.y > 0.0f && p.point.y <= edgeTop + kContactSlop;
}

uint32_t CharacterController::touchOf(const Penetration& p, float edgeTop) const {
    if (standsOn(p, edgeTop)) {
        return kCollidedBelow;
    }
    return -p.normal.y >= walkableNormalY() ? kCollidedAbove : kCollidedSides;
}

// [SECTION] Moving

uint32_t CharacterController::move(glm::vec3 delta) {
    const glm::vec3 from = transform().position();
    gatherObstacles(from, delta);
    const bool wasGrounded = isGrounded();
    // Edges count as ground up to the step height above the ground it starts on, in every pass.
    const float edgeTop = groundUnder(from) + stepHeight;
    Outcome result = slide(from, delta, edgeTop);
    const glm::vec3 flat{delta.x, 0.0f, delta.z};
    const float flatLength = glm::length(flat);
    if (stepHeight > 0.0f && flatLength > 0.0f && (result.flags & kCollidedSides) != 0 &&
        (wasGrounded || (result.flags & kCollidedBelow) != 0)) {
        const Outcome stepped = stepUp(from, delta, edgeTop);
        const glm::vec3 direction = flat / flatLength;
        const bool gains = along(stepped.position - from, direction) >
                           along(result.position - from, direction) + kStepGain * flatLength;
        if ((stepped.flags & kCollidedBelow) != 0 && gains) {
            result = stepped;
        }
    }
    if (wasGrounded && stepHeight > 0.0f && delta.y <= 0.0f &&
        (result.flags & kCollidedBelow) == 0) {
        result = followGroundDown(result, edgeTop);
    }
    transform().setPosition(result.position);
    flags_ = result.flags;
    const float dt = runtime().clock().deltaTime();
    velocity_ = dt > 0.0f ? (result.position - from) / dt : glm::vec3(0.0f);
    return flags_;
}

bool CharacterController::simpleMove(glm::vec3 velocity) {
    const float dt = runtime().clock().deltaTime();
    if (isGrounded()) {
        fallSpeed_ = 0.0f;
    }
    fallSpeed_ += kGravity * dt;
    move(glm::vec3(velocity.x, -fallSpeed_, velocity.z) * dt);
    return isGrounded();
}

// Every shape the move, its step up and its step down could reach, with its world shape copied
// once: the parts of the move test only these.
void CharacterController::gatherObstacles(glm::vec3 from, glm::vec3 delta) {
    const float reach = skinWidth + kContactSlop + stepHeight;
    const Aabb start = bounds(capsuleAt(from, reach));
    const Aabb end = bounds(capsuleAt(from + delta, reach));
    PhysicsWorld& world = runtime().model<PhysicsWorld>();
    world.solidsNear(merged(start, end), kAllLayers, near_);
    obstacles_.clear();
    for (Collider* c : near_) {
        if (!ignores(*c)) {
            obstacles_.push_back({c, world.shapeOf(*c)});
        }
    }
}

// Its own collider and those of its object and the objects below it (a body, a held tool).
bool CharacterController::ignores(const Collider& other) const {
    for (const SceneObject* o = &other.object(); o != nullptr; o = o->parent()) {
        if (o == &object()) {
            return true;
        }
    }
    return false;
}

CharacterController::Outcome CharacterController::slide(glm::vec3 from, glm::vec3 delta,
                                                        float edgeTop) const {
    Outcome out{from, kCollidedNone};
    const float longest = std::max(kPartOfRadius * radius, 1e-3f);
    const int parts = std::max(1, static_cast<int>(std::ceil(glm::length(delta) / longest)));
    const glm::vec3 part = delta / static_cast<float>(parts);
    for (int i = 0; i < parts; ++i) {
        out.position += part;
        out.flags |= pushOut(out.position, edgeTop);
    }
    return out;
}

// Out of every shape it reaches into. Ground it can stand on lifts it straight up, so that it
// neither slides down a walkable slope nor loses speed walking up one, and it rolls over the edge
// of a low ledge as over a ramp; ground too steep pushes it only sideways, so that it can neither
// climb it nor rest on it; walls and ceilings push it straight out, which keeps the part of the
// move along them.
uint32_t CharacterController::pushOut(glm::vec3& position, float edgeTop) const {
    uint32_t flags = kCollidedNone;
    const float reach = skinWidth + kContactSlop;
    for (int round = 0; round < kPushRounds; ++round) {
        bool pushed = false;
        for (const Obstacle& o : obstacles_) {
            const Capsule capsule = capsuleAt(position, reach);
            const auto p = penetration(capsule, o.shape);
            if (!p) {
                continue;
            }
            const uint32_t touch = touchOf(*p, edgeTop);
            flags |= touch;
            const float depth = p->depth - kContactSlop;
            if (depth <= 0.0f) {
                continue;
            }
            const glm::vec3 n = p->normal;
            const float sideways = std::sqrt(n.x * n.x + n.z * n.z);
            if (touch == kCollidedBelow && p->edge) {
                position.y += liftOffEdge(capsule, p->point);
            } else if (touch == kCollidedBelow) {
                position.y += depth / n.y;
            } else if (n.y > 0.0f && sideways > 1e-4f) {
                position += glm::vec3(n.x, 0.0f, n.z) * (depth / (sideways * sideways));
            } else {
                position += n * depth;
            }
            pushed = true;
        }
        if (!pushed) {
            break;
        }
    }
    return flags;
}

// How far up the capsule's lower cap must go to rest on `edge` at the skin's distance, less the
// contact slop so that it still touches.
float CharacterController::liftOffEdge(const Capsule& capsule, glm::vec3 edge) const {
    const glm::vec3 low = capsule.a.y <= capsule.b.y ? capsule.a : capsule.b;
    const glm::vec2 across{low.x - edge.x, low.z - edge.z};
    const float reach = capsule.radius - kContactSlop;
    const float under = std::sqrt(std::max(0.0f, reach * reach - glm::dot(across, across)));
    return std::max(0.0f, edge.y + under - low.y);
}

// Up by the step height, across, and down again onto what lies there.
CharacterController::Outcome CharacterController::stepUp(glm::vec3 from, glm::vec3 delta,
                                                         float edgeTop) const {
    const Outcome up = slide(from, {0.0f, stepHeight, 0.0f}, edgeTop);
    const Outcome across = slide(up.position, {delta.x, 0.0f, delta.z}, edgeTop);
    const float raised = up.position.y - from.y;
    Outcome down = slide(across.position, {0.0f, std::min(delta.y, 0.0f) - raised, 0.0f}, edgeTop);
    down.flags |= across.flags & ~kCollidedBelow;
    return down;
}

CharacterController::Outcome CharacterController::followGroundDown(const Outcome& walked,
                                                                   float edgeTop) const {
    Outcome down = slide(walked.position, {0.0f, -stepHeight, 0.0f}, edgeTop);
    if ((down.flags & kCollidedBelow) == 0) {
        return walked;
    }
    down.flags |= walked.flags;
    return down;
}

void CharacterController::describe(KindRegistry& registry) {
    registry.add<CharacterController>("CharacterController")
        .inherits<Collider>()
        .field("height", &CharacterController::height)
        .field("radius", &CharacterController::radius)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepHeight", &CharacterController::stepHeight);
}

} // namespace engine
