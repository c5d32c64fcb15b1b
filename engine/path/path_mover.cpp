/*
 * Carries an object along a path's spline, one physics step at a time. startMove or resume sets
 * the mover going, and both read the spline, so the path has to be set first. Each step, advance
 * spends the distance to cover, first on the straight lead-in and then on the path, and place
 * turns the result into a position and facing.
 */
#include "engine/path/path_mover.h"

#include "engine/core/prefetch.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

void PathMover::setPath(Ref<PathContainer> container) {
    path = std::move(container);
}

void PathMover::startMove() {
    const Spline& spline = path->spline();
    leadInFrom_ = transform().position();
    // A path without points gets a lead-in of length 0, as there is nowhere to drive to.
    const glm::vec3 first = spline.empty() ? leadInFrom_ : spline.pointAt(0.0f);
    leadInLength_ = glm::length(first - leadInFrom_);
    leadInTravelled_ = 0.0f;
    distance_ = 0.0f;
    moving_ = true;
    everStarted_ = true;
}

void PathMover::resume() {
    const Spline& spline = path->spline();
    // After a stop, the distance and any unfinished lead-in are still there to carry on from. Only
    // a mover never started searches for its place, and with no lead-in its next step puts it
    // straight on the curve.
    if (!everStarted_) {
        distance_ = spline.nearestDistance(transform().position());
        leadInLength_ = 0.0f;
        leadInTravelled_ = 0.0f;
        everStarted_ = true;
    }
    moving_ = true;
}

void PathMover::stop() {
    moving_ = false;
}

void PathMover::changeSpeed(float newSpeed) {
    speed = newSpeed;
}

void PathMover::onStart() {
    if (startOnStart) {
        startMove();
    }
}

void PathMover::onPhysicsStep() {
    if (!moving_) {
        return;
    }
    const PathContainer* container = path.get();
    if (container == nullptr) {
        return;
    }
    const Spline& spline = container->spline();
    if (advance(spline.length(), speed * static_cast<float>(Clock::kPhysicsStep))) {
        // Whoever heard of the end may have given the mover another path.
        place(path->spline());
        return;
    }
    place(spline);
}

void PathMover::prefetchHooks() const {
    if (!moving_) {
        return;
    }
    if (const PathContainer* container = path.get()) {
        container->prefetchSpline();
    }
    if (const auto* samples = static_cast<const char*>(samplesSeen_)) {
        __builtin_prefetch(samples);
        // A step passes a sample or two, and two samples share a cache line.
        __builtin_prefetch(samples + kCacheLine);
    }
}

bool PathMover::advance(float length, float step) {
    // With 0.3 of the lead-in left, a step of 0.5 spends 0.3 here and carries 0.2 onto the path,
    // so no movement is lost at the join.
    const float leadIn = std::min(step, leadInLength_ - leadInTravelled_);
    if (leadIn > 0.0f) {
        leadInTravelled_ += leadIn;
        step -= leadIn;
    }
    // A speed of zero or below also ends here, so the mover never runs backwards.
    if (step <= 0.0f) {
        return false;
    }
    distance_ += step;
    if (distance_ < length) {
        return false;
    }
    // On a path of length 10, a distance of 10.4 wraps to 0.4 and reachedEnd is not raised. A path
    // of length 0 is treated as ended even when looping, since fmod by 0 gives NaN.
    if (loop && length > 0.0f) {
        distance_ = std::fmod(distance_, length);
        return false;
    }
    // The mover's state is settled before the event goes out, so a listener that calls startMove
    // or setPath does not have its change overwritten here.
    distance_ = length;
    moving_ = false;
    reachedEnd.raise();
    return true;
}

void PathMover::place(const Spline& spline) {
    glm::vec3 position;
    glm::quat facing;
    // Being short of the lead-in's end means its length is above 0, so the division below has a
    // nonzero divisor.
    if (leadInTravelled_ < leadInLength_) {
        const glm::vec3 direction = (spline.pointAt(0.0f) - leadInFrom_) / leadInLength_;
        position = leadInFrom_ + direction * leadInTravelled_;
        facing = lookRotation(direction);
    } else {
        spline.pointAndFacingAt(distance_, position, facing, sampleCursor_);
        samplesSeen_ = spline.samplesAt(sampleCursor_);
    }
    // A body whose rotation is fixed is carried along without being turned.
    const RigidBody* rigidBody = body();
    if (rigidBody == nullptr || !rigidBody->freezeRotation) {
        transform().setPositionAndRotation(position, facing);
    } else {
        transform().setPosition(position);
    }
}

const RigidBody* PathMover::body() {
    // The stored version begins at UINT32_MAX to force a first lookup. Finding no body is
    // remembered too, so objects without one are not searched every step.
    if (bodyLookedUpAt_ != object().componentsVersion()) {
        body_ = object().get<RigidBody>();
        bodyLookedUpAt_ = object().componentsVersion();
    }
    return body_;
}

void PathMover::describe(KindRegistry& registry) {
    registry.add<PathMover>("PathMover")
        .field("path", &PathMover::path)
        .field("speed", &PathMover::speed)
        .field("startOnStart", &PathMover::startOnStart)
        .field("loop", &PathMover::loop)
        .field("reachedEnd", &PathMover::reachedEnd)
        .op("setPath", &PathMover::setPath)
        .op("startMove", &PathMover::startMove)
        .op("resume", &PathMover::resume)
        .op("stop", &PathMover::stop)
        .op("changeSpeed", &PathMover::changeSpeed)
        .property("moving", [](const PathMover& m) { return m.moving(); })
        .property("distance", [](const PathMover& m) { return m.distance(); });
}

} // namespace engine
