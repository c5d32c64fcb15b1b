#pragma once
// What animates: the animation model tells its backend of every change to an animator, so that
// the desktop renderer can pose what the animator drives (and consume the triggers it acts on),
// and the headless backend can keep a record for tests.

namespace engine {

class Animator;

class AnimationBackend {
public:
    virtual ~AnimationBackend() = default;
    // A parameter of the animator's controller took a new value: a bool set, a trigger set, reset
    // or consumed. `parameter` is its position in the controller's parameters.
    virtual void parameterChanged(const Animator& animator, int parameter, bool value) = 0;
    // The animator has another controller (or none), its parameters at their defaults.
    virtual void controllerChanged(const Animator& animator) = 0;
};

} // namespace engine
