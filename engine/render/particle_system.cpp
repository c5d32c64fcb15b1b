/*
 * Simulates when particles are born and die, not where they are. The live ones are kept as death
 * times in a ring, deaths_, with head_ at the oldest and count_ in use. play() checks the
 * settings, sizes the ring and starts a cycle; simulate() then expires, emits and ends or repeats
 * the cycle. emitting_ means that new particles are still due, while playing_ can outlast it until
 * the last particle has died.
 */
#include "engine/render/particle_system.h"

#include "engine/render/render_model.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleSystem::describe(KindRegistry& registry) {
    registry.add<ParticleSystem>("ParticleSystem")
        .field("playOnCreate", &ParticleSystem::playOnCreate)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burst", &ParticleSystem::burst)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSize", &ParticleSystem::startSize)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startColour", &ParticleSystem::startColour)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("material", &ParticleSystem::material)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .property("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
        .property("particleCount", [](const ParticleSystem& p) { return p.particleCount(); })
        .property("plays", [](const ParticleSystem& p) { return p.plays(); });
}

const char* ParticleSystem::settingsProblem() const {
    // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
    // false.
    if (!(duration > 0.0f)) {
        return "duration: expected a time above 0 seconds";
    }
    if (!(emissionRate >= 0.0f)) {
        return "emissionRate: expected 0 or more particles a second";
    }
    if (burst < 0) {
        return "burst: expected 0 or more particles";
    }
    if (!(startLifetime > 0.0f)) {
        return "startLifetime: expected a time above 0 seconds";
    }
    if (maxParticles < 0) {
        return "maxParticles: expected 0 or more";
    }
    return nullptr;
}

void ParticleSystem::play() {
    // Counts requests, including those refused for a bad setting or made while already emitting,
    // which do not restart the cycle.
    ++plays_;
    if (const char* problem = settingsProblem()) {
        log().error(runtime().describe(*this) + ": " + problem + "; it does not play");
        return;
    }
    if (emitting_) {
        return;
    }
    // Must follow the settings check, as a negative maxParticles would become a huge size, and
    // come before the burst, which needs room in the ring.
    fitBuffer();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    owed_ = 0.0f;
    emit(burst, runtime().clock().time());
    if (model_ != nullptr) {
        model_->wake(*this);
    }
}

void ParticleSystem::stop() {
    ++stops_;
    playing_ = false;
    emitting_ = false;
    owed_ = 0.0f;
}

// While still emitting, the system keeps playing and refills; otherwise nothing is left to wait
// for.
void ParticleSystem::clear() {
    head_ = 0;
    count_ = 0;
    if (!emitting_) {
        playing_ = false;
    }
}

void ParticleSystem::simulate(double now, float deltaTime) {
    // Frees places in the ring before new particles need them.
    expire(now);
    float remaining = deltaTime;
    while (emitting_ && remaining > 0.0f) {
        if (!(duration > 0.0f)) {
            // Set to nothing while playing: there is no cycle to emit in.
            emitting_ = false;
            break;
        }
        // Emit only within the cycle, so a system that does not loop stops at its duration.
        const float step = std::clamp(duration - cycleTime_, 0.0f, remaining);
        // The fraction carries over: at 10 a second and steps of 0.25 s, 2.5 are owed, 2 come out
        // and 0.5 stays; the next step makes 3.
        owed_ += emissionRate * step;
        const float whole = std::floor(owed_);
        owed_ -= whole;
        emit(static_cast<int>(whole), now);
        cycleTime_ += step;
        remaining -= step;
        if (cycleTime_ >= duration) {
            if (loop) {
                cycleTime_ = 0.0f;
                emit(burst, now);
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && count_ == 0) {
        playing_ = false;
    }
}

void ParticleSystem::emit(int count, double now) {
    const size_t capacity = deaths_.size();
    // Particles beyond the capacity are dropped, not queued. With a capacity of 0 the loop never
    // runs, so the modulo never divides by zero.
    for (int i = 0; i < count && static_cast<size_t>(count_) < capacity; ++i) {
        deaths_[(head_ + static_cast<size_t>(count_)) % capacity] = now + startLifetime;
        ++count_;
    }
}

void ParticleSystem::expire(double now) {
    // Looks only at the head and stops at the first particle still alive, which relies on the ring
    // being in order of death.
    while (count_ > 0 && deaths_[head_] <= now) {
        head_ = (head_ + 1) % deaths_.size();
        --count_;
    }
}

// The ring holds maxParticles, resized when a play finds it changed; the oldest particles are
// kept.
void ParticleSystem::fitBuffer() {
    const auto capacity = static_cast<size_t>(maxParticles);
    if (deaths_.size() == capacity) {
        return;
    }
    std::vector<double> next(capacity);
    const size_t kept = std::min(static_cast<size_t>(count_), capacity);
    for (size_t i = 0; i < kept; ++i) {
        // Unrolls the ring to start at 0: with head_ 3, three particles and a capacity going from
        // 4 to 2, slots 3 and 0 are copied and the newest is lost.
        next[i] = deaths_[(head_ + i) % deaths_.size()];
    }
    deaths_ = std::move(next);
    head_ = 0;
    count_ = static_cast<int>(kept);
}

void ParticleSystem::onEnable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->add(*this);
    }
    if (playOnCreate) {
        play();
    }
}

void ParticleSystem::onDisable() {
    if (auto* model = runtime().findModel<RenderModel>()) {
        model->remove(*this);
    }
    // Unlike stop(), this also empties the ring, so enabling again starts without old particles.
    playing_ = false;
    emitting_ = false;
    owed_ = 0.0f;
    head_ = 0;
    count_ = 0;
}

} // namespace engine
