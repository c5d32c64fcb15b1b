#pragma once
// A kinematic rigid body: moved by its transform (path movers and scripts move it), it gathers
// the colliders on its object and its children, and a ray that hits any of them reports the
// body's object. With `freezeRotation` a path mover carries the body without turning it.

#include "engine/scene/component.h"

namespace engine {

class RigidBody : public Component {
public:
    bool isKinematic = true;
    bool freezeRotation = false;

    // The colliders below gather to the nearest body; they look again when one comes or goes.
    void onEnable() override;
    void onDisable() override;

    static void describe(KindRegistry& registry);
};

} // namespace engine
