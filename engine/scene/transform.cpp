#include "engine/scene/transform.h"

#include "engine/core/lanes.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

float wrapNear(float angle, float hint) {
    return angle + 360.0f * std::round((hint - angle) / 360.0f);
}

} // namespace

glm::quat quatFromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 eulerFromQuat(glm::quat q, glm::vec3 hint) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    const glm::vec3 r = q * glm::vec3(1, 0, 0);
    const glm::vec3 u = q * glm::vec3(0, 1, 0);
    const float pitch = std::asin(glm::clamp(-f.y, -1.0f, 1.0f));
    float yaw = 0.0f;
    float roll = 0.0f;
    if (std::sqrt(f.x * f.x + f.z * f.z) > 1e-6f) {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        yaw = std::atan2(-r.z, r.x);
    }
    const glm::vec3 deg = glm::degrees(glm::vec3(pitch, yaw, roll));
    return {deg.x, wrapNear(deg.y, hint.y), wrapNear(deg.z, hint.z)};
}

namespace {

// Turning about the world's up by the heading of `f`, then about the new right by its pitch:
// each half angle's quaternion comes from the cosine and sine of the whole angle, so the
// rotation takes three square roots and no trigonometry or matrix. `f` is not vertical.
glm::quat yawThenPitch(glm::vec3 f) {
    const float across = std::sqrt(f.x * f.x + f.z * f.z);
    const float length = std::sqrt(across * across + f.y * f.y);
    // The heading's half angle as (cos, sin), scaled by 2 cos and so free of cancellation
    // facing away from +Z, where it is taken scaled by 2 sin instead.
    const bool ahead = f.z >= 0.0f;
    const float yawCos = ahead ? across + f.z : f.x;
    const float yawSin = ahead ? f.x : across - f.z;
    const float yawNormSq = 2.0f * across * (ahead ? yawCos : yawSin);
    // The pitch's half angle likewise; its cosine is never negative.
    const float pitchCos = length + across;
    const float pitchSin = -f.y;
    const float pitchNormSq = 2.0f * length * pitchCos;
    // In double, so that neither a far target nor a near one leaves the range of float.
    const float scale = static_cast<float>(
        1.0 / std::sqrt(static_cast<double>(yawNormSq) * static_cast<double>(pitchNormSq)));
    return glm::quat(yawCos * pitchCos * scale, yawCos * pitchSin * scale,
                     yawSin * pitchCos * scale, -yawSin * pitchSin * scale);
}

} // namespace

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
    // Facing anywhere but straight up or down with the world's up, the usual case by far.
    if (up == glm::vec3(0, 1, 0) &&
        forward.x * forward.x + forward.z * forward.z >= 1e-12f * glm::dot(forward, forward)) {
        return yawThenPitch(forward);
    }
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) {
        // Looking along the up vector: any right vector will do; keep the current one's plane.
        x = glm::cross(glm::vec3(0, 0, 1), z);
        if (glm::dot(x, x) < 1e-12f) {
            x = glm::vec3(1, 0, 0);
        }
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

void Transform::setLocalScale(glm::vec3 s) {
    localScale_ = s;
    localChanged();
}

void Transform::localChanged() {
    localDirty_ = true;
    owner_->noteMoved();
}

void Transform::validateWorld() const {
    // Nothing has moved anywhere since the last check: the place holds, parents and all. Reads
    // between moves (a physics step's refresh, the gunner's look at every target) then walk up
    // a shared parent once.
    const uint64_t moves = owner_->runtime().movesSoFar();
    if (checkedAtMove_ == moves) {
        return;
    }
    const Transform* p = parent();
    if (p != nullptr) {
        p->validateWorld();
    }
    if (localDirty_ || (p != nullptr && p->worldVersion_ != parentVersionSeen_)) {
        updateWorld(p);
    }
    checkedAtMove_ = moves;
}

void Transform::updateWorld(const Transform* p) const {
    const bool parentAtOrigin = p == nullptr || p->worldIsIdentity_;
    if (localIsIdentity()) {
        // A volume or an attachment point that sits where its parent is: the parent's place.
        world_ = parentAtOrigin ? glm::mat4(1.0f) : p->world_;
        worldIsIdentity_ = parentAtOrigin;
    } else {
        composeWorld(parentAtOrigin ? nullptr : p);
        worldIsIdentity_ = false;
    }
    if (p != nullptr) {
        parentVersionSeen_ = p->worldVersion_;
    }
    ++worldVersion_;
    localDirty_ = false;
    // Most objects are only drawn and never asked for their world rotation: it waits for that.
    rotationDirty_ = true;
}

void Transform::composeWorld(const Transform* p) const {
    // Translation * rotation * scale, written out: it is on every moving object's path. Both
    // matrices are affine, so the product needs only their upper 3 x 4 parts, and none at all
    // under a parent whose world place is the identity (a level's root).
    using lanes::Lanes;
    const glm::mat3 turn = glm::mat3_cast(localRotation_);
    const Lanes axes[3] = {lanes::load(turn[0]) * localScale_.x,
                           lanes::load(turn[1]) * localScale_.y,
                           lanes::load(turn[2]) * localScale_.z};
    Lanes position = lanes::load(localPosition_);
    if (p != nullptr) {
        // The parent's 3 x 3 part times each column, as glm's mat3 * vec3 sums it.
        const glm::mat4& outer = p->world_;
        const Lanes outerAxis[3] = {lanes::load(outer[0]), lanes::load(outer[1]),
                                    lanes::load(outer[2])};
        const auto turned = [&outerAxis](Lanes v) {
            return outerAxis[0] * v[0] + outerAxis[1] * v[1] + outerAxis[2] * v[2];
        };
        for (int i = 0; i < 3; ++i) {
            lanes::storeColumn(turned(axes[i]), 0.0f, world_[i]);
        }
        position = turned(position) + lanes::load(outer[3]);
    } else {
        for (int i = 0; i < 3; ++i) {
            lanes::storeColumn(axes[i], 0.0f, world_[i]);
        }
    }
    lanes::storeColumn(position, 1.0f, world_[3]);
}

// Exactly, so that a world place built from it is exactly the identity too. Bit for bit, which
// takes a few wide compares instead of ten of single floats; a -0 only sends it the long way.
bool Transform::localIsIdentity() const {
    static constexpr glm::vec3 kNowhere(0.0f);
    static constexpr glm::quat kUnturned(1.0f, 0.0f, 0.0f, 0.0f);
    static constexpr glm::vec3 kUnscaled(1.0f);
    return std::memcmp(&localPosition_, &kNowhere, sizeof kNowhere) == 0 &&
           std::memcmp(&localRotation_, &kUnturned, sizeof kUnturned) == 0 &&
           std::memcmp(&localScale_, &kUnscaled, sizeof kUnscaled) == 0;
}

const glm::mat4& Transform::localToWorld() const {
    validateWorld();
    return world_;
}

glm::vec3 Transform::lossyScale() const {
    const glm::mat4& m = localToWorld();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
            glm::length(glm::vec3(m[2]))};
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorld()[3]);
}

glm::quat Transform::rotation() const {
    validateWorld();
    return validRotation();
}

const glm::quat& Transform::validRotation() const {
    if (rotationDirty_) {
        const Transform* p = parent();
        worldRotation_ =
            p != nullptr ? glm::normalize(p->validRotation() * localRotation_) : localRotation_;
        rotationDirty_ = false;
    }
    return worldRotation_;
}

bool Transform::atWorldOrigin() const {
    const glm::mat4& world = localToWorld();
    return worldIsIdentity_ ||
           (world == glm::mat4(1.0f) && validRotation() == glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Under a parent at the world's origin (a level's root) the world values are the local ones:
// the parent's inverses would only multiply by one.
const Transform* Transform::placingParent() const {
    const Transform* p = parent();
    return p == nullptr || p->atWorldOrigin() ? nullptr : p;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = placingParent();
    localPosition_ = p == nullptr ? world : p->inverseTransformPoint(world);
    localChanged();
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = placingParent();
    localRotation_ = glm::normalize(p == nullptr ? world : glm::inverse(p->rotation()) * world);
    localChanged();
}

void Transform::setPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation) {
    const Transform* p = placingParent();
    localPosition_ = p == nullptr ? world : p->inverseTransformPoint(world);
    localRotation_ =
        glm::normalize(p == nullptr ? worldRotation : glm::inverse(p->rotation()) * worldRotation);
    localChanged();
}

glm::vec3 Transform::transformPoint(glm::vec3 local) const {
    return transformAffine(localToWorld(), local);
}

// The world matrix is affine: inverting its 3 x 3 part is enough, and far cheaper than the whole
// 4 x 4 on the path of every object placed in world space under a parent.
glm::vec3 Transform::inverseTransformPoint(glm::vec3 world) const {
    const glm::mat4& m = localToWorld();
    return glm::inverse(glm::mat3(m)) * (world - glm::vec3(m[3]));
}

void Transform::translate(glm::vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(glm::vec3 eulerDegrees, Space space) {
    const glm::quat delta = quatFromEuler(eulerDegrees);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * delta);
    } else {
        setRotation(delta * rotation());
    }
}

void Transform::rotate(glm::vec3 axis, float degrees, Space space) {
    const glm::quat delta = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * delta);
    } else {
        setRotation(delta * rotation());
    }
}

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    const glm::quat delta = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    setPositionAndRotation(point + delta * (position() - point), delta * rotation());
}

void Transform::lookAt(glm::vec3 target, glm::vec3 worldUp) {
    const glm::vec3 offset = target - position();
    if (glm::dot(offset, offset) < 1e-12f) {
        return;
    }
    setRotation(lookRotation(offset, worldUp));
}

glm::vec3 Transform::localEulerAngles() const {
    return eulerFromQuat(localRotation_, eulerHint_);
}

void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    eulerHint_ = degrees;
    setLocalRotation(quatFromEuler(degrees));
}

glm::vec3 Transform::eulerAngles() const {
    return eulerFromQuat(rotation(), eulerHint_);
}

void Transform::setEulerAngles(glm::vec3 degrees) {
    eulerHint_ = degrees;
    setRotation(quatFromEuler(degrees));
}

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p != nullptr ? &p->transform() : nullptr;
}

int Transform::childCount() const {
    return static_cast<int>(owner_->children().size());
}

Transform& Transform::child(int index) const {
    return owner_->child(index)->transform();
}

} // namespace engine
