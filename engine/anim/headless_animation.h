#pragma once
// The headless animation backend: nothing is posed; every change to an animator is recorded
// (the latest kRecordLimit), with the game time at which it happened, for tests to assert on.
// Nothing consumes triggers here: a trigger stays set until the game resets it.

#include "engine/anim/animation_backend.h"
#include "engine/scene/handle.h"

#include <cstddef>
#include <vector>

namespace engine {

class AnimatorController;
class Clock;
class Runtime;

class HeadlessAnimation : public AnimationBackend {
public:
    static constexpr size_t kRecordLimit = 1024;

    struct Change {
        double time;
        Ref<Animator> animator;
        // The controller the animator had after the change.
        const AnimatorController* controller;
        // The parameter's position in the controller, or -1 when the controller was replaced.
        int parameter;
        bool value;
    };

    // The record's room is taken at once, so a long run never grows it.
    explicit HeadlessAnimation(const Clock& clock) : clock_(clock) {
        record_.reserve(kRecordLimit);
    }

    const std::vector<Change>& record() const { return record_; }

    void parameterChanged(const Animator& animator, int parameter, bool value) override;
    void controllerChanged(const Animator& animator) override;

private:
    void note(const Change& change);

    const Clock& clock_;
    std::vector<Change> record_;
};

// The headless backend of a runtime whose animation model runs on one (tests); throws otherwise.
HeadlessAnimation& headlessAnimation(Runtime& runtime);

} // namespace engine
