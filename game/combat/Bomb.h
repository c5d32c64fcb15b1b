#pragma once
// A road bomb: a trigger volume set up for one car. When a collider whose object carries `Tag`
// drives in, the bomb blows up: blast, fire and explosion show, the explosion sounds, the camera
// shakes, the car's wheels (`Tyres`) vanish and its mover (`sp`) stops. Then the car is thrown
// straight up at 8 units a second of game time from the world height `y`: at a height of 10 it
// bursts in a second explosion (once) and its mesh vanishes, and at 30 the car and the bomb are
// deactivated. From a height of 0 the burst comes 1.25 s after the blast and the removal 3.75 s
// after it. The wheels and the mover are the ones the bomb names, whatever set it off; a bomb
// whose `y` is 30 in the scene blasts but does not lift. While the game is paused the car hangs.
//
// States: Armed -> Lifting -> Burst (`isAttacked`) -> Spent (car and bomb inactive).

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/path/path_mover.h"
#include "engine/scene/component.h"
#include "engine/time/routine.h"

#include <string>
#include <vector>

namespace game {

class Bomb : public engine::Component {
public:
    // World units a second of game time that the car rises.
    static constexpr float kLiftSpeed = 8.0f;
    // Heights of the second explosion and of the car's removal.
    static constexpr float kBurstHeight = 10.0f;
    static constexpr float kRemovalHeight = 30.0f;

    // The tag of the object that sets the bomb off.
    std::string Tag = "Untagged";
    engine::Ref<engine::SceneObject> blast_effect;
    engine::AssetRef<engine::AudioClip> ExplosionClip;
    // Plays the explosion at the blast and at the second explosion.
    engine::Ref<engine::AudioSource> Explosion_Sound;
    // Shown at the blast, hidden as the car starts to rise, shown again at the second explosion.
    engine::Ref<engine::SceneObject> Explosion_effect;
    engine::Ref<engine::SceneObject> fire_effect;
    // The wheels of the bomb's car, hidden at the blast.
    std::vector<engine::Ref<engine::SceneObject>> Tyres;
    // Kept for the scene; nothing reads it.
    engine::Ref<engine::Animator> BlastAnimator;
    // The car's height; the scene's value is where the lift starts.
    float y = 0.0f;
    // The mover of the bomb's car, stopped at the blast.
    engine::Ref<engine::PathMover> sp;
    // Set at the second explosion, so that it comes once.
    bool isAttacked = false;

    // Lifts `car` and removes it with the bomb.
    engine::Routine wait(engine::Ref<engine::SceneObject> car);

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::KindRegistry& registry);

private:
    void blast(engine::SceneObject& car);
    void burst(engine::SceneObject& car);
    void hideMesh(engine::SceneObject& car);
    void requestShake();
};

} // namespace game
