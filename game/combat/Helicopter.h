#pragma once
// An enemy helicopter. It fires along its gun three times a second while the VIP's car is inside
// its detection volume (see Detection.h), without aiming: each shot goes where the gun points as
// the scene poses and moves the helicopter, and only a shot whose first hit carries `VIP` does
// damage. The player's gun wears its health down (it is a Shootable); destroyed, it hides its
// body parts and the mesh renderer on its own object, explodes, and is deactivated 10.5 s later on
// every level. Touching an object tagged "Destination" destroys it. Nothing fires while the game
// is paused. Destruction does not stop what moves it. A helicopter whose scene leaves a reference
// unset says which, once at start, and does not fire; one without a mesh renderer on its own
// object says so at start, and its destruction hides the body parts alone.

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

    // The body parts, hidden at destruction.
    std::vector<engine::Ref<engine::SceneObject>> HelicopterBody;

    // One hit: lowers health while it is above 0, destroys on the first hit that finds it at or
    // below 0. A destroyed helicopter ignores hits.
    void TakeDamage(float amount);
    // Destroys the helicopter. It does not look at isAlive, so a second call repeats it all.
    void Die() override;
    void Shoot();
    // Deactivates the helicopter 10.5 s of game time later.
    engine::Routine Disable();
    // Flies one tracer to a hit point (the routine every shooter shares; see SpawnTrail.h).
    engine::Routine SpawnTrail(engine::Ref<engine::TrailRenderer> trail, glm::vec3 hitPoint);

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);

private:
    bool referencesSet();
    void destroy();

    // Set at start: every reference a shot uses is there.
    bool ready_ = false;
};

} // namespace game
