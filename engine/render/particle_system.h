#pragma once
// A particle system: while it plays it emits particles at a rate (and a burst at the start of
// each cycle) for its duration, looping or not, and more for each unit its object travels, so a
// car's dust follows its speed and stops with it; each particle lives its start lifetime, less a
// random share. The model steps it once a frame on scaled time, so a paused game freezes its
// particles, and the same in every backend: the system holds its particles (place, velocity,
// birth), a backend only draws them. Particles fly out of the system's place (or a sphere round
// it) within a cone round its forward axis, fall by their gravity, slow by their drag, and change
// size and colour from birth to death. They stay where they were born in the world, or move with
// the object when the system is in local space. The pool of particles is made when a play finds
// maxParticles changed, so a steady frame allocates nothing.
//
// With playOnCreate it starts playing when its object becomes active, and again each time the
// object is activated after being hidden, so an effect object that is shown again replays.
// Hiding the object, or disabling the component, stops it and clears its particles.

#include "engine/core/types.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace engine {

class KindRegistry;
class RenderModel;

class ParticleSystem : public Component {
public:
    struct Particle {
        // In the world, or in the object's space for a system in local space.
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        // Scaled game time of its birth.
        double born = 0.0;
        float lifetime = 1.0f;
    };

    bool playOnCreate = true;
    bool loop = true;
    // Seconds a cycle lasts.
    float duration = 5.0f;
    // Particles a second while emitting.
    float emissionRate = 10.0f;
    // Particles for each world unit the object travels while emitting.
    float emissionByDistance = 0.0f;
    // Particles emitted at once at the start of each cycle.
    int burst = 0;
    // Seconds a particle lives, less up to `lifetimeRandom` of it (0..1) at random.
    float startLifetime = 1.0f;
    float lifetimeRandom = 0.0f;
    float startSize = 1.0f;
    // A particle's size at its death, as a multiple of its start size.
    float endSize = 1.0f;
    // World units a second, less up to `speedRandom` of it (0..1) at random.
    float startSpeed = 5.0f;
    float speedRandom = 0.0f;
    // Degrees round the forward axis that particles fly out within: 0 along it, 180 every way.
    float spread = 45.0f;
    // Particles are born within this radius of the system's place.
    float radius = 0.0f;
    // World units a second squared, downward; below 0 the particles rise, as hot smoke does.
    float gravity = 0.0f;
    // How fast particles slow: a particle's speed falls to e^-drag of itself each second.
    float drag = 0.0f;
    Colour startColour;
    // The colour at death: a particle's colour goes from startColour to this over its life.
    Colour endColour{1.0f, 1.0f, 1.0f, 0.0f};
    // Particles added to what lies behind them (flames, sparks), or laid over it (smoke, dust).
    bool additive = true;
    // Particles stay where they were born in the world, or move with the object.
    bool worldSpace = true;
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
    // Emits `count` particles at once where the system is now, playing or not (sparks where a
    // shot lands); they live out their lifetimes.
    void emit(int count);

    // From play() until stop(), or, for a system that does not loop, until its duration has
    // ended and its last particle has died.
    bool isPlaying() const { return playing_; }
    // From play() until stop() or the end of the duration.
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(alive_); }
    std::span<const Particle> particles() const { return {pool_.data(), alive_}; }
    // A particle's place in the world, its size and its colour (the material's included) at
    // scaled game time `now`.
    glm::vec3 worldPosition(const Particle& p) const;
    float sizeAt(const Particle& p, double now) const;
    Colour colourAt(const Particle& p, double now) const;
    // Calls `out(place, size, colour)` for each particle alive, as those three give them: what a
    // backend draws, with the system's own values looked up once.
    template <class F> void forEachDrawn(double now, F&& out) const;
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
    bool busy() const { return emitting_ || alive_ > 0; }
    void emitAt(int count, double now, glm::vec3 origin);
    void move(float deltaTime);
    void expire(double now);
    void fitPool();
    float random();
    glm::vec3 direction();
    // The share of its lifetime a particle has lived at `now`, 0..1.
    static float lifeAt(const Particle& p, double now);
    float sizeAtLife(float life) const;
    Colour colourAtLife(float life, Colour tint) const;
    // The material's colour, white without one.
    Colour materialColour() const;
    // The object's world matrix for a system in local space; null in world space.
    const glm::mat4* localToWorld() const;
    // Where particles are born this step: the object's world place, or its own origin in local
    // space.
    glm::vec3 origin() const;

    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float owed_ = 0.0f;
    // The particles alive are the first alive_ of the pool, in no order.
    std::vector<Particle> pool_;
    size_t alive_ = 0;
    // The object's world place at the last step, for emission by distance.
    glm::vec3 lastPlace_{0.0f};
    // The system's own generator, seeded by the render model when first added (0 until then), so
    // particles never draw from the game's generator and a run's game stays the same whatever
    // effects it shows.
    uint64_t randomState_ = 0;
    int plays_ = 0;
    int stops_ = 0;
    // The render model that steps this system while it is enabled, and whether the system is in
    // its list of busy systems.
    RenderModel* model_ = nullptr;
    bool stepped_ = false;
};

template <class F> void ParticleSystem::forEachDrawn(double now, F&& out) const {
    const Colour tint = materialColour();
    const glm::mat4* toWorld = localToWorld();
    for (const Particle& p : particles()) {
        const float life = lifeAt(p, now);
        const glm::vec3 place =
            toWorld != nullptr ? glm::vec3(*toWorld * glm::vec4(p.position, 1.0f)) : p.position;
        out(place, sizeAtLife(life), colourAtLife(life, tint));
    }
}

} // namespace engine
