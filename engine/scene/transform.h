#pragma once
// A scene object's place: local position, rotation and scale, with world values through the
// parent chain. Directions follow the game's convention: forward +Z, right +X, up +Y. Euler
// angles are degrees, yaw (about Y) outermost, then pitch (about X), then roll (about Z).

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    // The setters moving objects call every frame or step are inline and take their values by
    // reference: a quaternion passed by value arrives in two registers and is read back from
    // the stack as one, which stalls.
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        localChanged();
    }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        localChanged();
    }
    // For a caller that keeps its quaternion of unit length itself: stored as it is.
    void setLocalRotationUnit(const glm::quat& q) {
        localRotation_ = q;
        localChanged();
    }
    // Starts loading what the local setters write, for the dispatch loop a few components ahead
    // of the one it calls: the loads of objects that lie apart then overlap instead of queueing.
    void prefetchLocal() const {
        __builtin_prefetch(&localPosition_);
        __builtin_prefetch(&localRotation_ + 1);
    }
    void setLocalScale(glm::vec3 s);
    void setLocal(const glm::vec3& position, const glm::quat& rotation) {
        localPosition_ = position;
        localRotation_ = glm::normalize(rotation);
        localChanged();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setPositionAndRotation(const glm::vec3& world, const glm::quat& worldRotation);
    const glm::mat4& localToWorld() const;
    // The world scale along the object's own axes (exact without skewing parents).
    glm::vec3 lossyScale() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::vec3 transformPoint(glm::vec3 local) const;
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;
    glm::vec3 transformDirection(glm::vec3 local) const { return rotation() * local; }

    void translate(glm::vec3 delta, Space space = Space::Self);
    // Rotates by Euler angles (degrees) about the object's own axes or the world's.
    void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    void lookAt(glm::vec3 target, glm::vec3 worldUp = glm::vec3(0, 1, 0));

    // Pitch in -90..90; yaw and roll are the values set, when the rotation still is the one set.
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);

    // Hierarchy (stored on the scene object).
    Transform* parent() const;
    int childCount() const;
    Transform& child(int index) const;

    // Called by the runtime when the object's parent changes.
    void parentChanged() { localChanged(); }

private:
    // World values are worked out when read rather than marked stale down the tree on every
    // move: a move costs the same whatever hangs below it, a read walks up the parent chain.
    void validateWorld() const;
    void updateWorld(const Transform* parent) const;
    // The world place from the local values under `parent`, or alone when it is nullptr.
    void composeWorld(const Transform* parent) const;
    // The world rotation of a transform whose world is valid, and so its parent's too.
    const glm::quat& validRotation() const;
    bool localIsIdentity() const;
    void localChanged();
    // Whether the world place is exactly the identity, so that world values are local ones.
    bool atWorldOrigin() const;
    // The parent that world values set here are taken into, or nullptr when they are the local
    // ones (no parent, or one at the world's origin).
    const Transform* placingParent() const;

    // A move writes the local position and rotation and the flags: they lie together, and at the
    // start of the object, so that a move touches one cache line.
    SceneObject* owner_;
    mutable bool localDirty_ = true;
    mutable bool rotationDirty_ = true;
    // Known to be exactly the identity, so that a child's world place is its local one.
    mutable bool worldIsIdentity_ = false;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // Yaw and roll last set through Euler angles, so reading back gives the same branch.
    glm::vec3 eulerHint_{0.0f};

    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // world_ holds while the local values are unchanged since it was worked out and the parent's
    // world is still the one it was worked out from: each working out gives a new version.
    mutable uint64_t worldVersion_ = 0;
    mutable uint64_t parentVersionSeen_ = 0;
    // The runtime's count of moves when the world place was last found valid; none at first.
    mutable uint64_t checkedAtMove_ = UINT64_MAX;
};

// The point `local` placed by an affine matrix (a world matrix): glm's matrix-vector product's sums
// in its order, so the result is the same to the bit, without the fourth row.
inline glm::vec3 transformAffine(const glm::mat4& m, glm::vec3 local) {
    return (glm::vec3(m[0]) * local.x + glm::vec3(m[1]) * local.y) +
           (glm::vec3(m[2]) * local.z + glm::vec3(m[3]));
}

// The rotation that turns +Z to `forward` with +Y as near `up` as it goes; `forward` is not
// zero.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0, 1, 0));

// Euler conversions in the game's order (yaw outermost, then pitch, then roll), in degrees.
glm::quat quatFromEuler(glm::vec3 degrees);
// Pitch in -90..90, yaw and roll in -180..180, each moved by whole turns toward `hint`.
glm::vec3 eulerFromQuat(glm::quat q, glm::vec3 hint = glm::vec3(0.0f));

} // namespace engine
