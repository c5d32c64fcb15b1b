#pragma once
// Mans the gun as a player would. At the end of each frame it picks the nearest live enemy car or
// helicopter (of the runtime's gun targets) within the gun's range, turns the gun's look camera
// toward it (its yaw and `rotY`, as the mouse look would, so the camera and the gun below it turn
// together) and holds the fire button while the target is in view: a ray from the muzzle along the
// gun, on the gun's layers and within its range, meets the target first. It lets go when nothing is
// in view, while the game is paused, and when the gun goes. The button is held through the UI's hit
// test, like a finger, so a dialog or an ad over it keeps the gun quiet, and by a pointer of the
// gunner's own (kPointer, the last), so that a tap of another pointer (an input script's, the
// player's) lands on the other buttons while the gun fires.
//
// The gun's barrel may be turned a little from its look camera (the gun camera template's meets
// the crosshair's line at the aim distance); the aim takes that turn into account.

#include "app/autoplay.h"
#include "engine/physics/collider.h"
#include "engine/scene/handle.h"
#include "engine/ui/button.h"
#include "game/combat/LookCamera.h"
#include "game/combat/Player.h"
#include "game/combat/Shootable.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace app {

class Gunner : public Autoplayer {
public:
    static constexpr int kPointer = engine::kPointerCount - 1;

    void afterFrame(engine::Runtime& runtime) override;

    // Sight rays cast so far, for the run's figures.
    int64_t sightRays() const { return sightRays_; }

private:
    struct Target {
        // Listed in the runtime's gun targets, so both valid while the list keeps its version.
        game::ShootableComponent* component = nullptr;
        const engine::SceneObject* object = nullptr;
        // Where to aim: the centre of the target's solid collider, or its object's place.
        engine::Ref<engine::Collider> body;
    };

    void scan(engine::Runtime& runtime);
    void findGun(engine::Runtime& runtime);
    void listTargets(engine::Runtime& runtime);
    void findFireButton(engine::Runtime& runtime);
    const Target* nearestTarget(glm::vec3 from, float range) const;
    void aimAt(const game::Player& gun, glm::vec3 point);
    bool inView(engine::Runtime& runtime, const game::Player& gun, const Target& target);
    void holdFire(engine::Runtime& runtime, bool hold);
    void letGo(engine::Runtime& runtime);

    engine::Ref<game::Player> gun_;
    engine::Ref<game::LookCamera> look_;
    engine::Ref<engine::Button> fireButton_;
    std::vector<Target> targets_;
    // The version of the gun target list that `targets_` was taken from.
    uint64_t listVersion_ = 0;
    int framesToRescan_ = 0;
    bool hadGun_ = false;
    // The fire button is held by this gunner's press; `pressFrames_` counts frames since it.
    bool holding_ = false;
    int pressFrames_ = 0;
    int64_t sightRays_ = 0;
    // Reused by each search, so looking costs no allocation once they have grown.
    std::vector<game::Player*> guns_;
    std::vector<engine::Button*> buttons_;
};

} // namespace app
