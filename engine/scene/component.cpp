/*
 * Passes a component's requests on to its runtime, which holds the log, the routines and the
 * scheduled calls; the component adds itself or its handle so that they can be tied to their
 * owner. These methods need the runtime pointer to be set, so they cannot be used from a
 * constructor.
 */
#include "engine/scene/component.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace engine {

Log& Component::log() const {
    return runtime_->log();
}

std::string_view Component::kindName() const {
    return kind_ != nullptr ? std::string_view(kind_->name) : std::string_view("component");
}

void Component::setEnabled(bool enabled) {
    runtime_->setComponentEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const {
    return enabledCalled_;
}

RoutineHandle Component::startRoutine(Routine routine) {
    // The refusal is logged and an empty handle returned, so the caller carries on without a
    // routine.
    if (!object_->activeInHierarchy()) {
        runtime_->log().error(runtime_->describe(*this) +
                              ": a routine cannot start while the object is inactive");
        return {};
    }
    return runtime_->routines().start(std::move(routine), ref());
}

void Component::stopRoutine(const RoutineHandle& routine) {
    runtime_->routines().stop(routine);
}

void Component::stopAllRoutines() {
    runtime_->routines().stopOwnedBy(ref());
}

void Component::schedule(std::string_view operation, float delay) {
    // A negative interval stands where scheduleRepeating passes a real one.
    runtime_->schedule(*this, operation, delay, -1.0f);
}

void Component::scheduleRepeating(std::string_view operation, float delay, float interval) {
    runtime_->schedule(*this, operation, delay, interval);
}

void Component::cancelScheduled(std::string_view operation) {
    // An empty name does nothing here; cancelling everything goes through cancelAllScheduled.
    if (!operation.empty()) {
        runtime_->cancelScheduled(*this, operation);
    }
}

void Component::cancelAllScheduled() {
    runtime_->cancelScheduled(*this, "");
}

bool Component::isScheduled(std::string_view operation) const {
    return runtime_->isScheduled(*this, operation);
}

} // namespace engine
