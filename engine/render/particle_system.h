#pragma once
// A particle system: while it plays it emits particles at a rate (and a burst at the start of
// each cycle) for its duration, looping or not; each particle lives its start lifetime. The
// model steps it once a frame on scaled time, so a paused game freezes its particles. A backend
// draws the particles; the system itself keeps only how many are alive, and counts its plays and
// stops for tests and watches.
//
// With playOnCreate it starts playing when its object becomes active, and again each time the
// object is activated after being hidden, so an effect object that is shown again replays.
// Hiding the object, or disabling the component, stops it and clears its particles.

#include "engine/core/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {

class KindRegistry;
class RenderModel;

class ParticleSystem : public Component {
public:
    bool playOnCreate = true;
    bool loop = true;
    // Seconds a cycle lasts.
    float duration = 5.0f;
    // Particles a second while emitting.
    float emissionRate = 10.0f;
    // Particles emitted at once at the start of each cycle.
    int burst = 0;
    // Seconds a particle lives.
    float startLifetime = 1.0f;
    float startSize = 1.0f;
    float startSpeed = 5.0f;
    Colour startColour;
    // Particles beyond this many alive are not emitted.
    int maxParticles = 1000;
    AssetRef<Material> material;

    static void describe(KindRegistry& registry);

    // Starts a cycle, unless the system is emitting already. Settings out of range are logged
    // (naming the object and the field) and the system does not play.
    void play();
    // Stops emitting; the particles alive live out their lifetimes.
    void stop();
    // Removes every particle alive.
    void clear();

    // From play() until stop(), or, for a system that does not loop, until its duration has
    // ended and its last particle has died.
    bool isPlaying() const { return playing_; }
    // From play() until stop() or the end of the duration.
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return count_; }
    // Calls of play() (playOnCreate's included) and stop() since the component was made.
    int plays() const { return plays_; }
    int stops() const { return stops_; }

    // Called by the render model once a frame while the system is busy (emitting, or with
    // particles alive): particles age by `deltaTime` seconds, ending at `now`.
    void simulate(double now, float deltaTime);

    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderModel;

    const char* settingsProblem() const;
    // Emitting or holding particles: what a step can change.
    bool busy() const { return emitting_ || count_ > 0; }
    void emit(int count, double now);
    void expire(double now);
    void fitBuffer();

    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float owed_ = 0.0f;
    // When each particle alive dies: a ring in order of birth, since every particle of a system
    // lives as long as those born before it.
    std::vector<double> deaths_;
    size_t head_ = 0;
    int count_ = 0;
    int plays_ = 0;
    int stops_ = 0;
    // The render model that steps this system while it is enabled, and whether the system is in
    // its list of busy systems.
    RenderModel* model_ = nullptr;
    bool stepped_ = false;
};

} // namespace engine
