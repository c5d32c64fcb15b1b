#pragma once
// The render folder's part of engine/setup: its model with a backend.

#include <memory>

namespace engine {

class RenderBackend;
class Runtime;
struct HeadlessOptions;

// The render model on `backend` with a screen of the options' size, and the "material" and
// "mesh" assets.
void installRender(Runtime& runtime, std::unique_ptr<RenderBackend> backend,
                   const HeadlessOptions& options);
void installHeadlessRender(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
