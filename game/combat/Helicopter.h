#pragma once
// An enemy helicopter. It fires along its gun three times a second while the VIP's car is inside
// its detection volume (see Detection.h), without aiming: each shot goes where the gun points as
// the scene poses and moves the helicopter, and only a shot whose first hit carries `VIP` does
// damage. The player's gun wears its health down (it is a Shootable); destroyed, it stops on its
// path and falls, spinning, keeping the speed it flew at, to the ground (the terrain's height
// there, or a world collider below it, or height 0 in a level with neither); there it hides its
// body parts and the mesh renderer on its own object and explodes. It is deactivated 10.5 s after
// its destruction on every level. Touching an object tagged "Destination" destroys it. Nothing
// fires, and a fall hangs, while the game is paused. A helicopter whose scene leaves a reference
// unset says which, once at start, and does not fire; one without a mesh renderer on its own
// object says so at start, and its destruction hides the body parts alone.

#include "engine/render/terrain.h"
#include "engine/render/trail_renderer.h"
#include "engine/time/routine.h"
#include "game/combat/ArmedEnemy.h"

#include <glm/glm.hpp>
#include <vector>

namespace game {

class Helicopter : public ArmedEnemy {
public:
    // Seconds of game time from destruction to removal, on every level.
    static constexpr float kRemovalDelay = 10.5f;
    // A falling helicopter's gravity (world units a second squared) and spin (degrees a second
    // about the world's up).
    static constexpr float kFallGravity = 9.81f;
    static constexpr float kFallSpin = 240.0f;

    // The body parts, hidden at destruction.
    std::vector<engine::Ref<engine::SceneObject>> HelicopterBody;

    // One hit: lowers health while it is above 0, destroys on the first hit that finds it at or
    // below 0. A destroyed helicopter ignores hits.
    void TakeDamage(float amount);
    // Destroys the helicopter. It does not look at isAlive, so a second call repeats it all,
    // except that one made during the fall leaves the fall as it is.
    void Die() override;
    void Shoot();
    // Deactivates the helicopter 10.5 s of game time later.
    engine::Routine Disable();
    // From destruction until the wreck lies on the ground.
    bool isFalling() const { return falling_; }
    // Flies one tracer to a hit point (the routine every shooter shares; see SpawnTrail.h).
    engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint);

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);

private:
    bool referencesSet();
    void destroy();
    engine::Routine fall(glm::vec3 velocity);
    float groundBelow(glm::vec3 from, float drop,
                      const engine::Ref<engine::Terrain>& terrain) const;
    void explode();

    // Set at start: every reference a shot uses is there.
    bool ready_ = false;
    bool falling_ = false;
};

} // namespace game
