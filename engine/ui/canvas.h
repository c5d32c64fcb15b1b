#pragma once
// The root of a UI tree: every UI element below it (text, images, controls) is drawn on it, in
// hierarchy order. A screen canvas covers the screen, drawn over the world; a world canvas is
// placed in the world by its object's transform (health bars over cars) and faces its camera.
// Screen canvases are drawn, and hit, in the order of their sort order, then of the hierarchy;
// higher is on top. A canvas below another canvas is part of that canvas's tree.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

enum class CanvasMode { Screen, World };

class Canvas : public Component {
public:
    CanvasMode mode = CanvasMode::Screen;
    // The object carrying the camera that shows a world canvas.
    Ref<SceneObject> camera;
    int sortOrder = 0;

    // Whether no object above this one carries a canvas.
    bool isRoot() const;

    static void describe(KindRegistry& registry);
};

// The canvas whose tree `object` is in: its own or its nearest ancestor's root canvas; null
// outside every canvas.
Canvas* rootCanvasOf(const SceneObject& object);

} // namespace engine
