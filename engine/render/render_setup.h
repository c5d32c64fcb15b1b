#pragma once
// The render folder's part of engine/setup: its component kinds, and its model with a backend.

#include <memory>

namespace engine {

class KindRegistry;
class RenderBackend;
class Runtime;
struct HeadlessOptions;

// Camera, MeshRenderer, ParticleSystem, TrailRenderer, Light, Sky, RoadRibbon, ImageEffect.
void registerRenderKinds(KindRegistry& registry);
// The render model on `backend` with a screen of the options' size, and the "material" and
// "mesh" assets.
void installRender(Runtime& runtime, std::unique_ptr<RenderBackend> backend,
                   const HeadlessOptions& options);
void installHeadlessRender(Runtime& runtime, const HeadlessOptions& options);

} // namespace engine
