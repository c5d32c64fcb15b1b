/*
 * Simulates particles in a fixed-size pool and works out their size, colour and place from their
 * age. play and emit check the settings, fit the pool and add particles; simulate then advances
 * the system one step at a time, removing the dead, moving the living and emitting what the rate,
 * the distance moved and the bursts call for. Living particles fill the front of pool_, from 0 up
 * to alive_, and every method that adds, moves or removes them relies on that. Positions are in
 * world space or the object's space, as worldSpace says.
 */
#include "engine/render/particle_system.h"

#include "engine/render/render_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {

void ParticleSystem::describe(KindRegistry& registry) {
    registry.add<ParticleSystem>("ParticleSystem")
        .field("playOnCreate", &ParticleSystem::playOnCreate)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("emissionByDistance", &ParticleSystem::emissionByDistance)
        .field("burst", &ParticleSystem::burst)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("lifetimeRandom", &ParticleSystem::lifetimeRandom)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("speedRandom", &ParticleSystem::speedRandom)
        .field("spread", &ParticleSystem::spread)
        .field("radius", &ParticleSystem::radius)
        .field("gravity", &ParticleSystem::gravity)
        .field("drag", &ParticleSystem::drag)
        .field("startColour", &ParticleSystem::startColour)
        .field("endColour", &ParticleSystem::endColour)
        .field("additive", &ParticleSystem::additive)
        .field("worldSpace", &ParticleSystem::worldSpace)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("material", &ParticleSystem::material)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit)
        .property("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
        .property("particleCount", [](const ParticleSystem& p) { return p.particleCount(); })
        .property("plays", [](const ParticleSystem& p) { return p.plays(); });
}

// Gives the first setting that is out of range, or null when all pass. The float tests are written
// as a negated "in range" because every comparison with NaN is false, so NaN is refused too.
const char* ParticleSystem::settingsProblem() const {
    if (!(duration > 0.0f)) {
        return "duration: expected a time above 0 seconds";
    }
    if (!(emissionRate >= 0.0f)) {
        return "emissionRate: expected 0 or more particles a second";
    }
    if (!(emissionByDistance >= 0.0f)) {
        return "emissionByDistance: expected 0 or more particles a unit";
    }
    if (burst < 0) {
        return "burst: expected 0 or more particles";
    }
    if (!(startLifetime > 0.0f)) {
        return "startLifetime: expected a time above 0 seconds";
    }
    // A share below 1 keeps the shortest lifetime above 0, which lifeAt needs because it divides
    // by it.
    if (!(lifetimeRandom >= 0.0f && lifetimeRandom < 1.0f)) {
        return "lifetimeRandom: expected a share from 0 up to, not including, 1";
    }
    if (!(speedRandom >= 0.0f && speedRandom <= 1.0f)) {
        return "speedRandom: expected a share from 0 to 1";
    }
    if (!(spread >= 0.0f && spread <= 180.0f)) {
        return "spread: expected 0 to 180 degrees";
    }
    if (!(radius >= 0.0f)) {
        return "radius: expected 0 or more";
    }
    if (!std::isfinite(gravity)) {
        return "gravity: expected a number";
    }
    if (!(drag >= 0.0f)) {
        return "drag: expected 0 or more";
    }
    if (maxParticles < 0) {
        return "maxParticles: expected 0 or more";
    }
    return nullptr;
}

// Counts every call in plays_, even one refused for its settings or made while already emitting,
// which restarts nothing. Once emission has ended, a new play begins a fresh cycle and keeps the
// particles still alive.
void ParticleSystem::play() {
    ++plays_;
    if (const char* problem = settingsProblem()) {
        log().error(runtime().describe(*this) + ": " + problem + "; it does not play");
        return;
    }
    if (emitting_) {
        return;
    }
    // Comes before emitAt, which adds no more than the pool has room for, and after the settings
    // check, since a negative maxParticles would turn into a huge size.
    fitPool();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    owed_ = 0.0f;
    // Without this, movement made before the play could count towards emissionByDistance.
    lastPlace_ = transform().position();
    emitAt(burst, runtime().clock().time(), origin());
    if (model_ != nullptr) {
        model_->wake(*this);
    }
}

// Ends emission but leaves the living particles in the pool, where simulate goes on moving and
// expiring them; onDisable drops them at once.
void ParticleSystem::stop() {
    ++stops_;
    playing_ = false;
    emitting_ = false;
    owed_ = 0.0f;
}

void ParticleSystem::clear() {
    alive_ = 0;
    if (!emitting_) {
        playing_ = false;
    }
}

// Adds particles without starting a cycle, so it works on a stopped system too; a count of 0 or
// less adds none.
void ParticleSystem::emit(int count) {
    if (const char* problem = settingsProblem()) {
        log().error(runtime().describe(*this) + ": " + problem + "; it does not emit");
        return;
    }
    fitPool();
    emitAt(count, runtime().clock().time(), origin());
    if (model_ != nullptr && alive_ > 0) {
        model_->wake(*this);
    }
}

void ParticleSystem::simulate(double now, float deltaTime) {
    // Expiring first frees slots for this step's new particles, and moving before emission leaves
    // those at their starting place until the next step.
    expire(now);
    move(deltaTime);
    const glm::vec3 place = transform().position();
    if (emitting_ && emissionByDistance > 0.0f) {
        // Distance and rate share one debt, so fractions carry over: at 4 a unit, moving 0.125
        // units owes half a particle.
        owed_ += emissionByDistance * glm::distance(place, lastPlace_);
    }
    lastPlace_ = place;
    const glm::vec3 from = origin();
    float remaining = deltaTime;
    // Splits the step at cycle ends. With duration 1, cycleTime_ 0.75, rate 10, nothing owed and a
    // step of 0.5, the first pass covers 0.25 and owes 2.5: it emits 2 and keeps 0.5. A looping
    // system then bursts and spends the other 0.25 in a new cycle, emitting 3; one that does not
    // loop stops after the first 2.
    while (emitting_ && remaining > 0.0f) {
        if (!(duration > 0.0f)) {
            // Set to nothing while playing: there is no cycle to emit in.
            emitting_ = false;
            break;
        }
        // Emit only within the cycle, so a system that does not loop stops at its duration.
        const float step = std::clamp(duration - cycleTime_, 0.0f, remaining);
        owed_ += emissionRate * step;
        const float whole = std::floor(owed_);
        owed_ -= whole;
        emitAt(static_cast<int>(whole), now, from);
        cycleTime_ += step;
        remaining -= step;
        if (cycleTime_ >= duration) {
            if (loop) {
                cycleTime_ = 0.0f;
                emitAt(burst, now, from);
            } else {
                emitting_ = false;
            }
        }
    }
    // A system whose emission has run out still counts as playing until its last particle has
    // expired.
    if (!emitting_ && alive_ == 0) {
        playing_ = false;
    }
}

void ParticleSystem::emitAt(int count, double now, glm::vec3 from) {
    const bool randomLifetime = lifetimeRandom > 0.0f;
    // When the pool is full the rest of the count is dropped, not owed for later.
    for (int i = 0; i < count && alive_ < pool_.size(); ++i) {
        Particle& p = pool_[alive_++];
        const glm::vec3 out = direction();
        p.position = from + (radius > 0.0f ? out * (radius * random()) : glm::vec3(0.0f));
        // With startSpeed 8 and speedRandom 0.25 the speeds run from 6 to 8: the random share only
        // slows a particle.
        p.velocity = out * (startSpeed * (1.0f - speedRandom * random()));
        p.born = now;
        p.lifetime = startLifetime * (randomLifetime ? 1.0f - lifetimeRandom * random() : 1.0f);
    }
}

void ParticleSystem::move(float deltaTime) {
    // Gravity acts along y of the space the particles live in, so in local space they fall along
    // the object's own y axis.
    const glm::vec3 fall(0.0f, -gravity * deltaTime, 0.0f);
    // Exponential decay makes drag independent of the step length: two half steps multiply to the
    // same factor as one whole step.
    const float keep = drag > 0.0f ? std::exp(-drag * deltaTime) : 1.0f;
    for (size_t i = 0; i < alive_; ++i) {
        Particle& p = pool_[i];
        p.velocity = p.velocity * keep + fall;
        p.position += p.velocity * deltaTime;
    }
}

// A particle that dies takes the place of the last one alive.
void ParticleSystem::expire(double now) {
    // The index stays put after a removal, because the particle moved into the slot has not been
    // tested yet.
    for (size_t i = 0; i < alive_;) {
        if (pool_[i].born + pool_[i].lifetime <= now) {
            pool_[i] = pool_[--alive_];
        } else {
            ++i;
        }
    }
}

// The pool holds maxParticles, remade when a play finds it changed; the particles that fit are
// kept.
void ParticleSystem::fitPool() {
    const auto capacity = static_cast<size_t>(maxParticles);
    if (pool_.size() == capacity) {
        return;
    }
    // Shrinking cuts from the end, so the living particles with the lowest indices are the ones
    // kept.
    pool_.resize(capacity);
    pool_.shrink_to_fit();
    alive_ = std::min(alive_, capacity);
}

float ParticleSystem::random() {
    // Shifts and xors can never leave a state of 0, so it is replaced with a nonzero one first.
    if (randomState_ == 0) {
        randomState_ = 0x9e3779b97f4a7c15ULL;
    }
    randomState_ ^= randomState_ << 13;
    randomState_ ^= randomState_ >> 7;
    randomState_ ^= randomState_ << 17;
    // The top 24 bits over 2^24 fit a float exactly, so the result runs from 0 up to, not
    // including, 1.
    return static_cast<float>(randomState_ >> 40) / static_cast<float>(1ULL << 24);
}

// Even over the cap of the cone round the forward axis (in the object's space for a system in
// local space).
glm::vec3 ParticleSystem::direction() {
    const float cosSpread = std::cos(glm::radians(spread));
    // Equal ranges of z cover equal areas of a sphere, so an even z gives an even spread. At 0
    // degrees z is 1, straight forward; at 90 it runs from 1 down to 0, half the sphere; at 180
    // down to -1, all of it.
    const float z = 1.0f - random() * (1.0f - cosSpread);
    const float angle = random() * glm::two_pi<float>();
    // Rounding could take the difference just below 0, and its root would be NaN.
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 local(ring * std::cos(angle), ring * std::sin(angle), z);
    return worldSpace ? transform().rotation() * local : local;
}

glm::vec3 ParticleSystem::origin() const {
    return worldSpace ? transform().position() : glm::vec3(0.0f);
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
    const glm::mat4* toWorld = localToWorld();
    return toWorld != nullptr ? glm::vec3(*toWorld * glm::vec4(p.position, 1.0f)) : p.position;
}

float ParticleSystem::lifeAt(const Particle& p, double now) {
    // The subtraction is done in double and narrowed afterwards, so a small age keeps its
    // precision when the clock is large.
    return std::clamp(static_cast<float>(now - p.born) / p.lifetime, 0.0f, 1.0f);
}

float ParticleSystem::sizeAtLife(float life) const {
    // endSize is a factor on startSize, not a size: with 2 and 0.5, the size is 1.5 at half life
    // and 1 at the end.
    return startSize * (1.0f + (endSize - 1.0f) * life);
}

Colour ParticleSystem::colourAtLife(float life, Colour tint) const {
    const auto mix = [life](float a, float b) { return a + (b - a) * life; };
    return {mix(startColour.r, endColour.r) * tint.r, mix(startColour.g, endColour.g) * tint.g,
            mix(startColour.b, endColour.b) * tint.b, mix(startColour.a, endColour.a) * tint.a};
}

Colour ParticleSystem::materialColour() const {
    return material ? material->colour() : Colour{};
}

// Null means the positions are in world space already and need no matrix.
const glm::mat4* ParticleSystem::localToWorld() const {
    return worldSpace ? nullptr : &transform().localToWorld();
}

float ParticleSystem::sizeAt(const Particle& p, double now) const {
    return sizeAtLife(lifeAt(p, now));
}

Colour ParticleSystem::colourAt(const Particle& p, double now) const {
    return colourAtLife(lifeAt(p, now), materialColour());
}

void ParticleSystem::onEnable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->add(*this);
    }
    // Tested on every enabling, so a system that was disabled plays again from the start of a
    // cycle.
    if (playOnCreate) {
        play();
    }
}

void ParticleSystem::onDisable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->remove(*this);
    }
    playing_ = false;
    emitting_ = false;
    owed_ = 0.0f;
    alive_ = 0;
}

} // namespace engine
