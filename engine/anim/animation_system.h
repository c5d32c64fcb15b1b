#pragma once
// The animation model: the backend that animators report their changes to. Animators and
// timeline players reach it with runtime().model<AnimationSystem>(); the "controller" and
// "timeline" assets come with it (see anim_setup.h).

#include "engine/anim/animation_backend.h"

#include <memory>

namespace engine {

class AnimationSystem {
public:
    explicit AnimationSystem(std::unique_ptr<AnimationBackend> backend)
        : backend_(std::move(backend)) {}

    AnimationBackend& backend() { return *backend_; }

private:
    std::unique_ptr<AnimationBackend> backend_;
};

} // namespace engine
