#pragma once
// The physics world: the colliders of the active objects, kept in a broadphase by their world
// bounds; trigger volumes reporting enter and leave once each; ray casts against solid
// colliders. Written for this game's needs: kinematic bodies only, exact shapes.

#include "engine/physics/broadphase.h"
#include "engine/physics/geometry.h"
#include "engine/scene/handle.h"
#include "engine/scene/runtime_internal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

class Collider;

inline constexpr uint32_t kAllLayers = 0xffffffffU;

struct RaycastHit {
    Collider* collider = nullptr;
    // The object of the collider's rigid body when it has one, else the collider's own.
    SceneObject* object = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld : public RuntimeSystem {
public:
    explicit PhysicsWorld(Runtime& runtime);

    // The first solid collider the ray meets within `maxDistance` on the layers of `layerMask`.
    // Trigger volumes are never hit, nor a collider that holds the ray's origin.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                      float maxDistance = kUnlimitedDistance,
                                      uint32_t layerMask = kAllLayers);

    // The solid colliders on the layers of `layerMask` whose bounds touch `region`, put in `out`
    // after clearing it; trigger volumes are left out.
    void solidsNear(const Aabb& region, uint32_t layerMask, std::vector<Collider*>& out);
    // A collider's world shape as of the last query; valid until colliders enter or leave.
    const Shape& shapeOf(Collider& collider);

    // Rays cast since the world was made, for a run's figures.
    uint64_t raysCast() const { return raysCast_; }
    // Told of the first hit of every ray that hits, for a run's figures; empty to stop.
    void setHitObserver(std::function<void(const RaycastHit&)> observer) {
        hitObserver_ = std::move(observer);
    }
    // Trigger volumes on layers a and b (0..31) stop pairing with each other's colliders, from
    // the next step; a pair in contact reports its leave then. Ignoring is counted: a pair pairs
    // again once every ignore of it has been restored.
    void ignoreLayerPair(int a, int b);
    void restoreLayerPair(int a, int b);
    // Overlapping pairs with a trigger among them, as of the last physics step.
    size_t contactCount() const { return contacts_.size(); }
    size_t colliderCount() const { return colliderCount_; }

    void physicsStep() override;

    // Called by colliders as they are enabled and disabled.
    void add(Collider& collider);
    void remove(Collider& collider);
    // A rigid body on `root` came or went: its colliders and those below find their body again.
    void bodiesChanged(SceneObject& root);

private:
    struct Contact {
        ProxyPair key;
        Ref<Collider> a;
        Ref<Collider> b;
    };
    struct Event {
        Ref<Collider> a;
        Ref<Collider> b;
        bool enter;
    };

    void refreshMoved();
    void refresh(Collider& collider);
    // Gives the collider a proxy with these bounds and files it under it.
    void file(Collider& collider, const Aabb& bounds);
    void findContacts();
    void diffContacts();
    void deliver(const Event& event);
    void deliverTo(Collider& receiver, Collider& other, bool enter);
    static bool pairable(const Collider& a, const Collider& b);

    Runtime& runtime_;
    Broadphase broadphase_;
    std::vector<Collider*> byProxy_;
    // The colliders' world shapes, by proxy: kept together for the pair tests and rays.
    std::vector<Shape> shapes_;
    size_t colliderCount_ = 0;
    uint64_t raysCast_ = 0;
    // How many times each layer pair is ignored, by the lower layer then the higher.
    std::array<std::array<uint16_t, 32>, 32> ignoredLayers_{};
    std::function<void(const RaycastHit&)> hitObserver_;
    std::vector<Contact> contacts_;
    std::vector<Contact> current_;
    std::vector<Event> events_;
    std::vector<Event> delivering_;
    std::vector<ProxyId> near_;
};

} // namespace engine
