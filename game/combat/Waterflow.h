#pragma once
// Flowing water: scrolls the main texture of its object's renderer by `scrollSpeed` a second of
// game time, so the water stands still while the game is paused. It changes the renderer's own
// copy of the material, not the shared one.

#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"

namespace game {

class Waterflow : public engine::Component {
public:
    // Texture offset per second of game time.
    float scrollSpeed = 0.5f;
    // The object's own renderer, found at start.
    engine::Ref<engine::MeshRenderer> rend;

    void onStart() override;
    void onUpdate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
