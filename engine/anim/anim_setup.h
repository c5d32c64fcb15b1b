#pragma once
// The animation folder's part of engine/setup: its model with a backend.

#include <memory>

namespace engine {

class AnimationBackend;
class Runtime;

// The animation model on `backend`, and the "controller" and "timeline" assets.
void installAnimation(Runtime& runtime, std::unique_ptr<AnimationBackend> backend);
void installHeadlessAnimation(Runtime& runtime);

} // namespace engine
