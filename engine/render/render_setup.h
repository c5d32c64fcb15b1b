#pragma once
// The render folder's part of engine/setup: its model with a backend.

#include "engine/core/types.h"

#include <memory>

namespace engine {

class RenderBackend;
class Runtime;

// The render model on `backend` with a screen of that size, and the "material" and "mesh"
// assets.
void installRender(Runtime& runtime, std::unique_ptr<RenderBackend> backend,
                   const ScreenSize& screen);
void installHeadlessRender(Runtime& runtime, const ScreenSize& screen);

} // namespace engine
