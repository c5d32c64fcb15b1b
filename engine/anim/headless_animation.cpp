/*
 * Keeps a bounded, time-stamped list of animator changes and gives access to it through the
 * runtime's animation model.
 */
#include "engine/anim/headless_animation.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/scene/runtime.h"

namespace engine {

void HeadlessAnimation::note(const Change& change) {
    // At 1024 entries the oldest 512 are dropped together, leaving 513 after the new one, so the
    // shifting is not paid on each change.
    if (record_.size() == kRecordLimit) {
        record_.erase(record_.begin(), record_.begin() + kRecordLimit / 2);
    }
    record_.push_back(change);
}

void HeadlessAnimation::parameterChanged(const Animator& animator, int parameter, bool value) {
    note({clock_.time(), refTo(animator), animator.controller.get(), parameter, value});
}

void HeadlessAnimation::controllerChanged(const Animator& animator) {
    note({clock_.time(), refTo(animator), animator.controller.get(), -1, false});
}

HeadlessAnimation& headlessAnimation(Runtime& runtime) {
    // A reference cast throws std::bad_cast when the backend is of another type.
    return dynamic_cast<HeadlessAnimation&>(runtime.model<AnimationSystem>().backend());
}

} // namespace engine
